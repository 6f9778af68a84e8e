// The channel panel's strip of further pictures: how many a sentence asks
// for, thumbnails as they arrive, and the choice of the shown picture.
#include "channel/win/zunpa_dlg_chnnl_func.h"

#include <algorithm>

#include "win/afx.h"

// Profile value config\candidates: further pictures per sentence (3 when not
// set, 0 for none).
int CandidateSetting() {
  CWinApp* app = AfxGetApp();
  return CandidatePictureCount(app ? static_cast<int>(app->GetProfileInt("config", "candidates", 3)) : 3);
}

int CzunpaDlgChnnlFunc::WantedCandidates() const {
  return std::min(m_nCandidateSetting, CandidateSlotCount(m_skin.candidates));
}

SkinRect CzunpaDlgChnnlFunc::PictureArea() const {
  SkinRect web = m_skin.web;
  const SkinRect& strip = m_skin.candidates.place;
  if (WantedCandidates() == 0 && m_skin.candidates.present && strip.top >= web.bottom)
    web.bottom = strip.bottom;
  return web;
}

void CzunpaDlgChnnlFunc::LayoutCandidates() {
  m_strip.m_onChoose = [this](int slot) { ShowCandidate(slot); };
  m_strip.Layout(this, m_skin.candidates, m_crKey, WantedCandidates());
  if (m_pWorker) m_pWorker->SetCandidateCount(WantedCandidates(), m_strip.ThumbnailSize());
}

void CzunpaDlgChnnlFunc::OnCandidateDone(size_t slot, bool arrived) {
  if (arrived && m_pWorker) m_strip.SetThumbnail(static_cast<int>(slot), m_pWorker->TakeThumbnail(slot));
}

void CzunpaDlgChnnlFunc::ShowCandidate(int slot) {
  // The worker owns the picture while it runs; a dialog over the panel acts on the shown one.
  if (!m_pWorker || m_pWorker->Busy() || m_bDialogRunning || m_page.refreshing) return;
  const CandidatePicture* chosen = slot < 0 ? &m_firstPicture : m_pWorker->Candidate(static_cast<size_t>(slot));
  if (!chosen || chosen->file.empty()) return;
  m_pWorker->Request().ShowCandidate(*chosen);
  m_page.state = Done;
  m_btnCopy.EnableWindow(TRUE);
  m_btnSave.EnableWindow(TRUE);
  if (m_nKind == kChannelGift) m_btnExTxt.EnableWindow(TRUE);
  m_strip.Mark(slot);
  Refresh();  // the result page is written for the chosen picture
}
