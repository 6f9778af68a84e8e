/*
 * Reads the skin's "candidates" element and lays the thumbnail row out from it.
 * ReadCandidateStripSkin needs a channel element entered. CandidateSlotCount, CandidateSlotRect
 * and CandidateSlotAt then work only from the skin it fills; CandidateSlotAt tests each slot's
 * rectangle in turn.
 */
#include "channel/candidate_strip_layout.h"

#include <algorithm>

void ReadCandidateStripSkin(CXmlReader& reader, const std::string& skinFolder, CandidateStripSkin& skin) {
  // Resets every field first, so a missing element leaves present false.
  skin = {};
  if (!reader.FindNextChild("candidates")) return;
  reader.EnterElement();
  skin.place = ReadRect(reader);
  skin.thumbWidth = std::max(0, ReadNumber("thumbwidth", reader));
  skin.thumbHeight = std::max(0, ReadNumber("thumbheight", reader));
  skin.gap = std::max(0, ReadNumber("gap", reader));
  const std::string mark = reader.GetAttribute("mark");
  if (!mark.empty()) skin.mark = SkinPicturePath(skinFolder, mark);
  skin.markColour = ReadColour("mark", reader);
  reader.LeaveElement();
  // A strip needs a positive place and thumbnail size. That keeps step = thumbWidth + gap positive
  // for the division below.
  skin.present = skin.place.Width() > 0 && skin.place.Height() > 0 && skin.thumbWidth > 0 && skin.thumbHeight > 0;
}

int CandidateSlotCount(const CandidateStripSkin& skin) {
  if (!skin.present) return 0;
  const int step = skin.thumbWidth + skin.gap;
  // Room is the width less a mark frame at each end, plus one gap, since n thumbnails need only n
  // - 1 gaps. For example, width 400, thumbnail 80 and gap 10 give room 404 and step 90, so 4
  // slots.
  const int room = skin.place.Width() - 2 * kCandidateMarkWidth + skin.gap;
  return std::clamp(room / step, 0, kMaxCandidatePictures);
}

SkinRect CandidateSlotRect(const CandidateStripSkin& skin, int slot, int shown) {
  const int room = CandidateSlotCount(skin);
  const int count = shown < 0 ? room : std::min(shown, room);
  if (slot < 0 || slot >= count) return {};
  const int used = count * skin.thumbWidth + (count - 1) * skin.gap;
  // The row is centred: 4 slots use 4*80 + 3*10 = 350, so slot 0 starts at (400 - 350) / 2 = 25
  // and slot 1 at 115.
  const int left = (skin.place.Width() - used) / 2 + slot * (skin.thumbWidth + skin.gap);
  const int top = std::max(0, (skin.place.Height() - skin.thumbHeight) / 2);
  return {left, top, left + skin.thumbWidth, top + skin.thumbHeight};
}

int CandidateSlotAt(const CandidateStripSkin& skin, int x, int y, int shown) {
  for (int slot = 0; slot < CandidateSlotCount(skin); ++slot) {
    SkinRect r = CandidateSlotRect(skin, slot, shown);
    // An empty rectangle means the slot lies beyond `shown`, so no later slot can match.
    if (r.Width() == 0) break;
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return slot;
  }
  return -1;
}

int CandidatePictureCount(int setting) { return std::clamp(setting, 0, kMaxCandidatePictures); }
