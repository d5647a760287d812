/*
 * Drives the horizontal and vertical rulers over a fake world view whose grid lines and spacing
 * come from plain fields. The tests check ruler geometry, which grid lines get text labels, how
 * far apart the kept labels are, and that the position mark can be drawn and then erased. The
 * fixture builds the 400 by 200 world view first and then both rulers attached to it. Label
 * drawing is intercepted by a wrapper that records each label's text and horizontal position.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TRulerView.h"
#include "ViewFixture.h"

using namespace platform;

namespace {

// A main world view whose grid has a major line every `minorsPerMajor` lines, `pixels` apart.
class GridWorldView : public TWorldView {
public:
  // Reports `lines` grid lines starting at index `first`, each `pixels` further along, with value
  // (first+i)*spacing/divisions; a line is major when its index is a multiple of `divisions`. With
  // the defaults, i=0 is major with value -3 at pixel 0, and i=4 is major with value -2 at pixel
  // 40.
  void EnumerateGrid(int16_t, GridLineFunction fn, void* data) override {
    for (int i = 0; i < lines; ++i) {
      const bool major = (first + i) % divisions == 0;
      fn(static_cast<int16_t>(i * pixels), (first + i) * spacing / divisions, major, data);
    }
  }
  // All three spacing outputs get the same value, and the division count tells the ruler how many
  // lines make a major one.
  void GetGridSpacing(double& major, double& second, double& third, int16_t& minorDivisions) override {
    major = second = third = spacing;
    minorDivisions = divisions;
  }
  // Tests change these between draws; the defaults give majors at values -3 through 11, 40 pixels
  // apart.
  int16_t divisions = 4;
  int first = -12, lines = 60, pixels = 10;
  double spacing = 1.0;
};

// Wraps either ruler class so the text and horizontal position of every drawn label are captured
// in the two vectors below.
template <class Ruler>
class RecordingRuler : public Ruler {
public:
  void DrawLabelText(int16_t h, int16_t, const Str255& text) override {
    // The text is copied using its stored length.
    labels.emplace_back(text.Text(), static_cast<size_t>(text.Length()));
    positions.push_back(h);
  }
  std::vector<std::string> labels;
  std::vector<int16_t> positions;
};

class RulerTest : public ::testing::Test {
protected:
  // The world view must exist before the rulers, which are initialised against it. The rulers
  // start 28 pixels in, so their expected lengths of 372 and 172 are the window's sides less 28.
  void SetUp() override {
    LongPoint location{0, 0}, size{400, 200};
    world = new GridWorldView;
    world->IWorldView(nullptr, hosted.window, location, size, TView::kSizeFixed, TView::kSizeFixed, nullptr);
    horizontal = new RecordingRuler<THRulerView>;
    horizontal->IHRulerView(nullptr, hosted.window, {28, 0}, world, world, nullptr);
    vertical = new RecordingRuler<TVRulerView>;
    vertical->IVRulerView(nullptr, hosted.window, {0, 28}, world, world, nullptr);
  }
  RecordingApp app;
  HostedWindow hosted{nullptr, 400, 200};
  GridWorldView* world = nullptr;
  RecordingRuler<THRulerView>* horizontal = nullptr;
  RecordingRuler<TVRulerView>* vertical = nullptr;
};

// Each ruler's long side is the window side less 28 and its thickness is 28; the two orientations
// use different major tick lengths.
TEST_F(RulerTest, GeometryAndClass) {
  EXPECT_EQ(horizontal->fSize, (LongPoint{372, 28}));
  EXPECT_EQ(vertical->fSize, (LongPoint{28, 172}));
  EXPECT_EQ(horizontal->fMajorTickLength, 12);
  EXPECT_EQ(vertical->fMajorTickLength, 24);
  EXPECT_STREQ(horizontal->HostTitle(), "THRulerView");
  EXPECT_STREQ(vertical->HostTitle(), "TVRulerView");
}

TEST_F(RulerTest, LabelsForFourAndTenDivisions) {
  struct Case {
    int16_t divisions;
    int first;
    std::vector<std::string> horizontalLabels;
  };
  // Majors are 40 pixels apart with 4 divisions, 100 with 10.
  const Case cases[] = {
      {4, -12, {"-2", "0", "2", "4", "6", "8", "10"}},  // never the odd multiples
      {4, -8, {"-2", "0", "2", "4", "6", "8", "10", "12"}},
      {10, -10, {"-1", "0", "1", "2", "3", "4"}},
  };
  // Each case clears the recorded labels and draws only after Focus succeeds.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.divisions);
    world->divisions = c.divisions;
    world->first = c.first;
    horizontal->labels.clear();
    ASSERT_TRUE(horizontal->Focus());
    horizontal->DrawRuler();
    EXPECT_EQ(horizontal->labels, c.horizontalLabels);
  }
  // The vertical ruler labels every major line.
  world->divisions = 4;
  // Majors run from -3 to 11, fifteen in all, so the fourth label is the one for zero.
  world->first = -12;
  ASSERT_TRUE(vertical->Focus());
  vertical->DrawRuler();
  EXPECT_EQ(vertical->labels.size(), 15u);
  EXPECT_EQ(vertical->labels[3], "0");  // -0.0 is labelled "0"
}

TEST_F(RulerTest, LabelsCloserThanNinePixelsToTheLastAreLeftOut) {
  // Gives six major lines with values 100 through 105, at pixels 0 through 50.
  world->divisions = 1;  // every line major, 10 pixels apart
  world->first = 100;
  world->lines = 6;
  ASSERT_TRUE(horizontal->Focus());
  horizontal->DrawRuler();
  // Each label is wider than one pixel, so its right end leaves less than 9 pixels to the next.
  ASSERT_LT(horizontal->labels.size(), 6u);
  // Every pair of successive labels that was kept is at least 9 pixels apart.
  for (size_t i = 1; i < horizontal->positions.size(); ++i)
    EXPECT_GE(horizontal->positions[i] - horizontal->positions[i - 1], 9) << i;
}

TEST_F(RulerTest, TheMarkDrawnTwiceRestoresTheRuler) {
  ShowWindow(hosted.host->m_hWnd, SW_SHOW);
  // Samples x=78 in the host, which is x=50 in the ruler because the ruler starts at x=28, over
  // the ruler's 28-pixel height.
  const auto column = [this] {
    std::vector<COLORREF> pixels;
    HDC dc = GetDC(hosted.host->m_hWnd);
    for (int y = 0; y < 28; ++y) pixels.push_back(GetPixel(dc, 28 + 50, y));
    ReleaseDC(hosted.host->m_hWnd, dc);
    return pixels;
  };
  const std::vector<COLORREF> before = column();
  // Drawing the mark at ruler x=50 must change that column; ReleaseFocus comes before each sample.
  horizontal->MarkUpdate(ZN_CPoint(50, 5), 1.0, 2.0, true);
  EXPECT_FALSE(horizontal->fMarkHidden);
  horizontal->ReleaseFocus();
  EXPECT_NE(column(), before);
  // Drawing the mark a second time restores the pixels, and the stored mark point goes back to 0.
  horizontal->HideMark();
  horizontal->ReleaseFocus();
  EXPECT_EQ(column(), before);
  EXPECT_EQ(horizontal->fMarkPoint, 0);
}

}  // namespace
