/*
 * Sets up the scene the choice tests share and turns test actions into engine state. The
 * constructor fills choice template 0 and SetUp swaps in four plain-coloured frame pictures, so
 * FrameShown can tell from one pixel which frame a part shows. The input helpers only write the
 * pointer, key or decide state; a test has to run an instruction afterwards for the script to act
 * on it.
 */
#include "script/choice_fixture.h"

#include "graphics/display_manager.h"
#include "script/engine.h"
#include "script/input_state.h"
#include "script/system_config.h"

namespace ruvo::testing {

ChoiceFixture::ChoiceFixture() : MessageWindowFixture(kChoiceItems) {
  SelWndTemplate& t = engine.config.selWndTemplates[0];
  t.anchorX = kChoiceAnchorX;
  t.anchorY = kChoiceAnchorY;
  t.lineGap = kChoiceLineGap;
  t.textOffsetX = kChoiceTextOffsetX;
  t.textOffsetY = kChoiceTextOffsetY;
  t.rectOffsetX = kChoiceRectOffsetX;
  t.rectOffsetY = kChoiceRectOffsetY;
  t.frameStretchColumn = 10;
}

void ChoiceFixture::SetUp() {
  MessageWindowFixture::SetUp();
  // A skip in the base SetUp returns only from that function, so it is checked here before the
  // pictures are touched.
  if (IsSkipped()) return;
  CountedLockHold hold(engine.drawLock);
  for (int i = 0; i < 4; ++i) {
    ImageSurface& frame = engine.msgWnd.selWndPictures[0].frameImage[i];
    ReleaseSurface(frame);
    CreatePackedSurface(frame, kChoiceFrameWidth, kChoiceFrameHeight, true);
    FillSurfaceRect(frame, {0, 0, kChoiceFrameWidth, kChoiceFrameHeight}, kChoiceFrameColours[i]);
    FillSurfaceMask(frame, 255);
  }
}

void ChoiceFixture::LoadChoices(std::string_view source) {
  LoadPages(source);
  seen.selKidokuMasks.assign(seen.header.choiceCount, 0);
}

int ChoiceFixture::FrameShown(int item, int part) {
  CountedLockHold hold(engine.drawLock);
  const ObjState& s = Part(item, part).front;
  if (!HoldsPicture(s)) return -1;
  // The top-left pixel is enough, as each frame is filled with one colour. Its bytes lie blue,
  // green, red.
  const std::uint8_t* p = GetPixelAddress(*s.image, 0, 0);
  if (p == nullptr || GetMaskValue(*s.image, 0, 0) != 255) return -1;
  const std::uint32_t rgb = std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
  for (int i = 0; i < 4; ++i) {
    if (kChoiceFrameColours[i] == rgb) return i;
  }
  return -1;
}

void ChoiceFixture::PointAt(int item) {
  CountedLockHold hold(engine.drawLock);
  const Rect& r = Part(item, 1).front.destRect;
  // Half the plain width, 20 pixels from the left, lies on the frame even when a widened rectangle
  // continues over transparent columns.
  engine.input.mouseX = r.left + kChoiceFrameWidth / 2;
  engine.input.mouseY = (r.top + r.bottom) / 2;
}

void ChoiceFixture::PointOutside() {
  engine.input.mouseX = 0;
  engine.input.mouseY = kWindowSceneHeight - 1;
}

// As the input thread takes a press: the key's state, and the mark that keys now advance.
void ChoiceFixture::PressKey(int key) {
  engine.input.keyState[key] = key_phase::kPressed;
  engine.input.keysAdvancing = true;
}

void ChoiceFixture::Decide() { engine.input.decideInput = kDecideArrived; }

}  // namespace ruvo::testing
