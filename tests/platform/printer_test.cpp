/*
 * Drives the printer context through a whole job and checks that each step reports success.
 * StartDoc takes an output path, StartPage and EndPage surround each page's drawing, and EndDoc
 * finishes the job, after which the file must begin with %PDF- and LastPrintFile must name it.
 * Calls made out of that order return SP_ERROR, and a job can be abandoned by AbortDoc or by
 * deleting the context.
 */
#include "platform/printer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/metafile.h"

using namespace platform;

namespace {

// Reads the file whole as bytes; a file that was never written gives an empty string, so the size
// check fails.
std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(Printer, PagesPrintedHeadlessGoIntoAPdf) {
  std::filesystem::path file = std::filesystem::path(PLATFORM_ARTEFACTS) / "printed.pdf";
  // Removed first so the checks read this run's output, not an earlier one.
  std::filesystem::remove(file);
  HDC dc = CreatePrinterDC();
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
  EXPECT_GT(GetDeviceCaps(dc, VERTRES), GetDeviceCaps(dc, HORZRES));  // a portrait page
  EXPECT_EQ(StartPage(dc), SP_ERROR);  // no document yet
  std::string path = file.string();
  DOCINFO doc;
  doc.lpszDocName = "Pendulum";
  doc.lpszOutput = path.c_str();
  ASSERT_GT(StartDoc(dc, &doc), 0);
  EXPECT_EQ(EndPage(dc), SP_ERROR);  // no page yet
  for (int page = 0; page < 2; ++page) {
    ASSERT_EQ(StartPage(dc), 1);
    Rectangle(dc, 50, 50, 300, 200);
    HDC mf = CreateMetaFile(nullptr);
    Ellipse(mf, 0, 0, 100, 60);
    HMETAFILE picture = CloseMetaFile(mf);
    // The picture plays at (100, 300), and the origin goes back to 0 before the text.
    SetViewportOrgEx(dc, 100, 300, nullptr);
    EXPECT_TRUE(PlayMetaFile(dc, picture));
    SetViewportOrgEx(dc, 0, 0, nullptr);
    DeleteMetaFile(picture);
    TextOut(dc, 60, 100, "Period 2.006 s", 14);
    EXPECT_EQ(EndPage(dc), 1);
  }
  EXPECT_EQ(EndDoc(dc), 1);
  EXPECT_EQ(LastPrintFile(), path);
  DeleteDC(dc);
  std::string bytes = ReadAll(file);
  ASSERT_GT(bytes.size(), 1000u);
  EXPECT_EQ(bytes.substr(0, 5), "%PDF-");
}

TEST(Printer, AContextDeletedMidJobIsCleanedUp) {
  std::filesystem::path file = std::filesystem::path(PLATFORM_ARTEFACTS) / "abandoned.pdf";
  std::string path = file.string();
  HDC dc = CreatePrinterDC();
  DOCINFO doc;
  doc.lpszOutput = path.c_str();
  ASSERT_GT(StartDoc(dc, &doc), 0);
  StartPage(dc);
  EXPECT_EQ(StartDoc(dc, &doc), SP_ERROR);  // one job at a time
  EXPECT_EQ(AbortDoc(dc), 1);
  // After AbortDoc ends the job, EndDoc has nothing to end and a new StartDoc succeeds; that
  // second job is still open when the context is deleted.
  EXPECT_EQ(EndDoc(dc), SP_ERROR);
  EXPECT_GT(StartDoc(dc, &doc), 0);
  DeleteDC(dc);
  EXPECT_EQ(StartPage(dc), SP_ERROR);
}

}  // namespace
