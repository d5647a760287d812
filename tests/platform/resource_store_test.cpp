/*
 * Tests the platform resource layer against the kntestres library and against program images built
 * by hand. It covers ResourceStore lookup by type code or standard type, with a number or a name,
 * and the private copy each Find returns. It also covers the search order set by SetLibraries,
 * where a null entry stands for the program's own image, along with LoadString's cutting, library
 * naming and reference counting, and ReadResourceImage's validation. Tests that install an image
 * with SetProgramResourceImage put an empty one back before they end, so later tests start with no
 * program resources.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/resource.h"

using namespace platform;

namespace {

// Widens an int list to bytes so expectations can be written with literals such as 0xFF or 'a'.
std::vector<uint8_t> Bytes(std::initializer_list<int> v) { return {v.begin(), v.end()}; }

class ResourceStoreTest : public ::testing::Test {
 protected:
  // Each test gets its own load of kntestres. ASSERT here stops the test body from running with a
  // null handle, and LastErrorText says why the load failed.
  void SetUp() override {
    lib = LoadLibrary("kntestres");
    ASSERT_NE(lib, nullptr) << LastErrorText();
  }
  // Balances the load in SetUp; loads are counted, as the naming test shows.
  void TearDown() override { FreeLibrary(lib); }
  HMODULE lib = nullptr;
};

// The library's TEST 1 and STRD 128 and 129 resources must come out as these exact bytes.
TEST_F(ResourceStoreTest, StructuredFieldsBecomeExactBigEndianBytes) {
  ResourceStore store;
  store.SetLibraries({lib});
  auto test = store.Find(ResourceType::Code("TEST"), 1);
  ASSERT_TRUE(test);
  EXPECT_EQ(*test, Bytes({0xFF, 0xFE, 0x12, 0x34, 0, 0, 0, 7, 'F', 'z', 'z', 'X', 0x3F, 0xF8, 0, 0, 0, 0, 0, 0,
                          2, 'a', 'b', 'c', 0, 0xDE, 0xAD}));
  auto strd = store.Find(ResourceType::Code("STRD"), 128);
  ASSERT_TRUE(strd);
  EXPECT_EQ(*strd, Bytes({0, 3, 5, 'f', 'i', 'r', 's', 't', 6, 's', 'e', 'c', 'o', 'n', 'd', 7, 't', 'h', 'i',
                          'r', 'd', 0, 0}));
  EXPECT_EQ(store.Find(ResourceType::Code("STRD"), 129), Bytes({0, 1, 9, 'o', 'n', 'l', 'y', ' ', 'h', 'e', 'r', 'e'}));
}

// Names match without regard to case, but type codes match exactly: 'test' finds nothing even
// though 'TEST' 1 exists.
TEST_F(ResourceStoreTest, LooksUpByNumberAndByNameWithoutRegardToCase) {
  ResourceStore store;
  store.SetLibraries({lib});
  auto named = store.Find(ResourceType::Code("TEST"), "named");
  ASSERT_TRUE(named);
  EXPECT_EQ(std::string(named->begin(), named->end()), "by name");
  EXPECT_FALSE(store.Find(ResourceType::Code("test"), 1)) << "types compare exactly";
  EXPECT_FALSE(store.Find(ResourceType::Code("TEST"), 2));
  EXPECT_FALSE(store.Find(ResourceType::Code("TEST"), "")) << "an empty name matches no numbered resource";
  // Standard types are reached through ResourceType::Standard, by name or by number.
  EXPECT_TRUE(store.Find(ResourceType::Standard(RT_MENU), "Main"));
  EXPECT_TRUE(store.Find(ResourceType::Standard(RT_DIALOG), 300));
}

// Find hands back its own vector: writing into one result leaves the next lookup of the same
// resource unchanged. "Named" here and "named" above reach the same resource.
TEST_F(ResourceStoreTest, ItsCopyIsPrivate) {
  ResourceStore store;
  store.SetLibraries({lib});
  auto first = store.Find(ResourceType::Code("TEST"), "Named");
  (*first)[0] = 'X';
  EXPECT_EQ((*store.Find(ResourceType::Code("TEST"), "Named"))[0], 'b');
}

TEST_F(ResourceStoreTest, LibrariesAreSearchedInOrderAndMissingOnesSearchTheProgram) {
  // The program's own resources answer for a library that did not load.
  ResourceEntry own{.typeNumber = 0, .typeName = "TEST", .number = 1, .name = "", .data = {42}};
  // TEST 9 exists only in the program image, so the library can never supply it.
  ResourceEntry onlyOwn{.typeNumber = 0, .typeName = "TEST", .number = 9, .name = "", .data = {9}};
  SetProgramResourceImage(WriteResourceImage({own, onlyOwn}));
  ResourceStore store;
  // With the null entry first, the program image answers TEST 1 before the library is asked.
  store.SetLibraries({nullptr, lib});
  EXPECT_EQ(store.Find(ResourceType::Code("TEST"), 1), Bytes({42}));
  // With the library first, its 27-byte TEST 1 wins, and the trailing null entry still supplies
  // what the library lacks.
  store.SetLibraries({lib, nullptr});
  EXPECT_EQ((*store.Find(ResourceType::Code("TEST"), 1)).size(), 27u);
  EXPECT_EQ(store.Find(ResourceType::Code("TEST"), 9), Bytes({9}));
  // Holder returns the module that supplied the resource; for the program image that is
  // GetModuleHandle(nullptr).
  EXPECT_EQ(store.Holder(ResourceType::Code("TEST"), MAKEINTRESOURCE(9)), GetModuleHandle(nullptr));
  // After an empty image is installed, TEST 9 is gone, and later tests no longer see this test's
  // resources.
  SetProgramResourceImage(WriteResourceImage({}));
  EXPECT_FALSE(store.Find(ResourceType::Code("TEST"), 9));
}

// LoadString returns the number of characters copied, not counting the terminator, and the buffer
// ends in one in every case here. A 5-byte buffer keeps 4 characters, and an unknown id gives 0
// and an empty string.
TEST_F(ResourceStoreTest, StringResourcesLoadCutAndTerminated) {
  char buf[64];
  EXPECT_EQ(LoadString(lib, 3438, buf, sizeof buf), 17);
  EXPECT_STREQ(buf, "a string resource");
  EXPECT_EQ(LoadString(lib, 3439, buf, 5), 4);
  EXPECT_STREQ(buf, "tab\t");
  EXPECT_EQ(LoadString(lib, 3440, buf, sizeof buf), 4);
  // The stored text is copied as it is: the backslash and the x are two characters, for a count of
  // 4.
  EXPECT_STREQ(buf, "Kn\\x");
  EXPECT_EQ(LoadString(lib, 9999, buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "");
}

// 314159 shares its low 16 bits with 52015: each id finds its own string.
TEST_F(ResourceStoreTest, StringIdsBeyondSixteenBitsAreFoundByTheirFullNumber) {
  auto text = [](uint32_t number, std::string s) {
    return ResourceEntry{
        .typeNumber = RT_STRING, .typeName = "", .number = number, .name = "", .data = {s.begin(), s.end()}};
  };
  SetProgramResourceImage(WriteResourceImage({text(52015, "low half"), text(314159, "Define")}));
  char buf[32];
  EXPECT_EQ(LoadString(nullptr, 314159, buf, sizeof buf), 6);
  EXPECT_STREQ(buf, "Define");
  EXPECT_EQ(LoadString(nullptr, 52015, buf, sizeof buf), 8);
  // 52015 + 0x20000 has the same low 16 bits as 52015 yet finds nothing, so ids are compared in
  // full.
  EXPECT_EQ(LoadString(nullptr, 52015 + 0x20000, buf, sizeof buf), 0);
  ResourceStore store;
  // The null entry after lib lets the program image answer for the string.
  store.SetLibraries({lib, nullptr});
  EXPECT_EQ(store.Find(ResourceType::Standard(RT_STRING), 314159u), Bytes({'D', 'e', 'f', 'i', 'n', 'e'}));
  SetProgramResourceImage(WriteResourceImage({}));
}

// An unknown plain name gives ERROR_MOD_NOT_FOUND, while an empty name or one with a path part
// gives ERROR_INVALID_NAME.
TEST(ResourceLibraries, MissingOrRefusedLibrariesGiveNull) {
  EXPECT_EQ(LoadLibrary("knnosuchlibrary"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  for (const char* name : {"", "../kntestres", "/tmp/libkntestres.so", "sub\\kntestres"}) {
    EXPECT_EQ(LoadLibrary(name), nullptr) << name;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME) << name;
  }
  // A null name also gives null; its error code is not checked.
  EXPECT_EQ(LoadLibrary(nullptr), nullptr);
}

// The library is refused because of its resource image, with ERROR_BAD_FORMAT and a message
// containing "malformed".
TEST(ResourceLibraries, ADamagedImageIsRefusedWithAClearError) {
  EXPECT_EQ(LoadLibrary("kntestbad"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_BAD_FORMAT);
  EXPECT_NE(LastErrorText().find("malformed"), std::string::npos) << LastErrorText();
}

TEST(ResourceLibraries, NamesMapToSharedObjectsInTheProgramDirectory) {
  struct Case { const char* name; const char* file; };
  // A name is lowercased, loses a .dll suffix and gains lib...so, while a name already in that
  // form is kept. A name that is only the suffix maps to the empty string.
  for (Case c : {Case{"knerr", "libknerr.so"}, Case{"KNERR.DLL", "libknerr.so"}, Case{"libkndll2.so", "libkndll2.so"},
                 Case{"ZN_NPB22", "libzn_npb22.so"}, Case{".dll", ""}})
    EXPECT_EQ(LibraryFileName(c.name), c.file) << c.name;
  HMODULE a = LoadLibrary("KNTESTRES.dll");
  HMODULE b = LoadLibrary("libkntestres.so");
  ASSERT_NE(a, nullptr);
  // Both spellings reach one loaded library, so the same handle comes back and its count rises to
  // two.
  EXPECT_EQ(a, b);
  EXPECT_EQ(GetModuleHandle("kntestres"), a);
  char path[512];
  EXPECT_GT(GetModuleFileName(a, path, sizeof path), 0u);
  EXPECT_EQ(std::string(path), ProgramDirectory() + "libkntestres.so");
  // The first FreeLibrary only lowers the count, so the name still finds the handle until the
  // second call.
  FreeLibrary(a);
  EXPECT_EQ(GetModuleHandle("kntestres"), a) << "still loaded once more";
  FreeLibrary(b);
  EXPECT_EQ(GetModuleHandle("kntestres"), nullptr);
}

TEST(ResourceLibraries, FunctionsAreFoundByName) {
  HMODULE lib = LoadLibrary("kntestres");
  ASSERT_NE(lib, nullptr);
  // The resource image symbol is exported by kntestres. An unknown name gives null and
  // ERROR_PROC_NOT_FOUND.
  EXPECT_NE(GetProcAddress(lib, kResourceImageSymbol), nullptr);
  EXPECT_EQ(GetProcAddress(lib, "no_such_function"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
  FreeLibrary(lib);
}

TEST(ResourceLibraries, TheProgramsLibrariesAreBuilt) {
  // Each of these must load; the message shows the reason when one does not.
  for (const char* name : {"knerr", "kndll", "kndll2"}) {
    HMODULE lib = LoadLibrary(name);
    EXPECT_NE(lib, nullptr) << name << ": " << LastErrorText();
    FreeLibrary(lib);
  }
}

// A valid one-entry image is spoiled one byte at a time. Offsets written as 12 plus n fall inside
// the entry record that follows the header fields.
TEST(ResourceImage, EveryMalformedImageIsRejected) {
  std::vector<uint8_t> good = WriteResourceImage(
      {ResourceEntry{.typeNumber = 0, .typeName = "STRD", .number = 5, .name = "", .data = {1, 2, 3}}});
  ASSERT_TRUE(ReadResourceImage(good));
  // Copies the good image so that each check spoils only the one byte.
  auto damaged = [&](size_t at, uint8_t value) {
    auto bad = good;
    bad[at] = value;
    return bad;
  };
  // Every truncation fails, and so does every damaged header or entry field.
  for (size_t n = 0; n < good.size(); ++n)
    EXPECT_FALSE(ReadResourceImage(std::span(good.data(), n))) << "truncated to " << n;
  EXPECT_FALSE(ReadResourceImage(damaged(0, 'X'))) << "magic";
  EXPECT_FALSE(ReadResourceImage(damaged(4, 2))) << "version";
  EXPECT_FALSE(ReadResourceImage(damaged(11, 0x40))) << "count";
  EXPECT_FALSE(ReadResourceImage(damaged(12 + 7, 0x70))) << "type name offset";
  EXPECT_FALSE(ReadResourceImage(damaged(12 + 8, 0))) << "named type without name";
  EXPECT_FALSE(ReadResourceImage(damaged(12 + 14, 1))) << "number beyond 16 bits";
  EXPECT_FALSE(ReadResourceImage(damaged(12 + 31, 1))) << "data size";
  // Only strings are numbered beyond 16 bits.
  ResourceEntry wide{.typeNumber = RT_STRING, .typeName = "", .number = 0x10000, .name = "", .data = {}};
  // String id 0x10000 is accepted, but the same id on a menu is refused.
  EXPECT_TRUE(ReadResourceImage(WriteResourceImage({wide})));
  wide.typeNumber = RT_MENU;
  EXPECT_FALSE(ReadResourceImage(WriteResourceImage({wide})));
}

}  // namespace
