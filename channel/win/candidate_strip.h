// The strip of candidate pictures under a channel's picture: a child window of
// the channel panel showing each candidate as a thumbnail as it arrives. A
// click on a thumbnail, or the arrow keys and Enter while the strip has the
// focus, choose it; the chosen one is marked. Choosing the marked one again
// goes back to the sentence's first picture.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "channel/candidate_strip_layout.h"
#include "win/wnd.h"

class CCandidateStrip : public CWnd {
 public:
  ~CCandidateStrip() override;

  // Called with the slot to show, or -1 for the first picture.
  std::function<void(int slot)> m_onChoose;

  // Creates the window (once) and lays it out from the skin for `wanted`
  // thumbnails; hidden when the skin has no strip or none are wanted.
  void Layout(CWnd* panel, const CandidateStripSkin& skin, COLORREF key, int wanted);
  // A new sentence: no thumbnails, nothing marked.
  void Clear();
  // The thumbnail size of the skin.
  SIZE ThumbnailSize() const { return {m_skin.thumbWidth, m_skin.thumbHeight}; }
  // Candidate `slot` arrived: its thumbnail (decoded once, on its own thread).
  void SetThumbnail(int slot, std::unique_ptr<Gdiplus::Bitmap> thumbnail);
  bool HasPicture(int slot) const;
  // The marked thumbnail (-1: the first picture is shown).
  void Mark(int slot);
  int Marked() const { return m_nMarked; }
  // Where a thumbnail lies in screen coordinates (tests, the demo).
  RECT SlotScreenRect(int slot) const;

 protected:
  bool OnMessage(WndEvent& e) override;
  BOOL PreTranslateMessage(MSG* msg) override;

 private:
  void Paint(HDC dc);
  void Choose(int slot);
  // The next slot with a picture from `from` in direction `step`, or `from`.
  int NextFilled(int from, int step) const;
  void LoadMarkPicture();
  SkinRect SlotRect(int slot) const { return CandidateSlotRect(m_skin, slot, static_cast<int>(m_thumbs.size())); }

  CandidateStripSkin m_skin;
  COLORREF m_crKey = 0;
  std::vector<std::unique_ptr<Gdiplus::Bitmap>> m_thumbs;  // one per wanted slot; null while empty
  std::unique_ptr<Gdiplus::Bitmap> m_mark;                 // the marked frame's picture, if the skin has one
  int m_nMarked = -1;
  int m_nCursor = -1;  // the keyboard's slot
};
