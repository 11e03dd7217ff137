// VBIS4032.DLL itself: its entry points, damaged and foreign files, several processes writing one data
// set at once, and a writer killed in the middle of its work.
#include <gtest/gtest.h>

#include <windows.h>
#include <oleauto.h>

#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "IsamFile.h"
#include "StoreTestSupport.h"

namespace {

// Layout handed to CreateFile for the user data set; UserRec reads and writes this record at fixed
// byte offsets inside 429 bytes, so the two are changed together.
const char* const kUserFormat = "%,$*51,$*31,$*11,$*21,$*51,X$*21,$*31,$*51,$*51,$*51,$*51,%,%,%";
// One-field layout for the department data set; the 21-byte buffers in the entry-point test hold
// one of its records.
const char* const kDepartmentFormat = "X$*21";
// Environment variable through which a parent passes work to a child copy of this program;
// IsamChild.Work skips itself when it is unset.
const char* const kChildVar = "YOZ_ISAM_CHILD";

// Raw user record with accessors at fixed offsets: Name 2..52, Status 53..83, Comments 116..166,
// Login 167..187; a default-constructed one is all zero and serves as a read buffer.
struct UserRec {
  uint8_t Data[429] = {};
  UserRec() = default;
  explicit UserRec(const std::string& login) {
    PutText(Data, 2, 51, "Name of " + login);
    PutText(Data, 53, 31, "Available");
    PutText(Data, 116, 51, "Name of " + login);  // the comment repeats the name: a torn record shows
    PutText(Data, 167, 21, login);
  }
  std::string Name() const { return GetText(Data, 2, 51); }
  std::string Status() const { return GetText(Data, 53, 31); }
  std::string Comments() const { return GetText(Data, 116, 51); }
  std::string Login() const { return GetText(Data, 167, 21); }
};

// Process id and tag keep concurrently running test programs and tests apart; a CreateDirectoryA
// failure because the folder already exists is ignored, and the trailing backslash lets callers
// append file names directly.
std::string TempDir(const std::string& tag) {
  char tmp[MAX_PATH];
  GetTempPathA(MAX_PATH, tmp);
  std::string d = std::string(tmp) + "yoz-isamlib-" + std::to_string(GetCurrentProcessId()) + "-" + tag + "\\";
  CreateDirectoryA(d.c_str(), nullptr);
  return d;
}

// Deletes only the files directly inside the folder; RemoveDirectoryA then succeeds only if
// nothing else is left.
void RemoveDir(const std::string& d) {
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((d + "*").c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do DeleteFileA((d + fd.cFileName).c_str());
    while (FindNextFileA(h, &fd));
    FindClose(h);
  }
  RemoveDirectoryA(d.c_str());
}

// Binary mode keeps every byte, so a saved pristine copy can be written back exactly after
// damaging the file.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
// Truncation means WriteAll(path, "") leaves an empty file rather than an untouched one.
void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), bytes.size());
}

// ------------------------------------------------------------------------------------------------
// The entry points as a caller outside TIsamFile sees them.

class IsamLibTest : public ::testing::Test {
protected:
  HMODULE Lib = nullptr;
  std::string Dir;
  void SetUp() override {
    Lib = LoadLibraryA("VBIS4032.DLL");
    ASSERT_NE(Lib, nullptr);
    // The test's own name tags the folder, so each test starts with empty files.
    Dir = TempDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  void TearDown() override { RemoveDir(Dir); }
  // Looks an export up by name and casts it to the given signature; a missing export yields null,
  // which the tests assert before calling, and F must match the export's real stdcall signature.
  template <class F>
  F Fn(const char* name) {
    return reinterpret_cast<F>(GetProcAddress(Lib, name));
  }
};

TEST_F(IsamLibTest, UnusedEntryPointsAnswerNotAvailable) {
  // Each of these exports is called without arguments and must answer 21.
  for (const char* n : {"VmxLock", "VmxUnlock", "VmxKill", "VmxReadNote", "VmxWriteNote", "VmxFetchField"}) {
    auto f = Fn<int16_t(__stdcall*)()>(n);
    ASSERT_NE(f, nullptr) << n;
    EXPECT_EQ(f(), 21) << n;
  }
}

TEST_F(IsamLibTest, PutHandsBackTheKeyItAssignsAndInfoFillsTheBlock) {
  // Every argument of these exports is passed by pointer, including integers and the handle.
  auto create = Fn<int16_t(__stdcall*)(char**, int16_t*, int32_t*, int16_t*, int16_t*, char**)>("VmxCreate");
  auto open = Fn<int16_t(__stdcall*)(char**, int16_t*, int16_t*, int32_t*)>("VmxOpen");
  auto put = Fn<int16_t(__stdcall*)(int32_t*, char**, void*, int16_t*)>("VmxPut");
  auto get = Fn<int16_t(__stdcall*)(int32_t*, int16_t*, int16_t*, char**, BSTR*, BSTR*, void*)>("VmxGet");
  auto info = Fn<int16_t(__stdcall*)(int32_t*, void*)>("VmxInfo");
  auto close = Fn<int16_t(__stdcall*)(int32_t*)>("VmxClose");
  std::string nameS = Dir + "Deps", fmtS = kDepartmentFormat;
  char* name = nameS.data();
  char* fmt = fmtS.data();
  // With a key length of 10, assigned keys look like "0000000001"; mode 3 is the open mode used
  // everywhere, while mode 1 is expected to be refused with 7.
  int16_t keyLen = 10, z16 = 0, mode = 3;
  int32_t z32 = 0, h = 0;
  ASSERT_EQ(create(&name, &keyLen, &z32, &z16, &z16, &fmt), 0);
  int16_t bad = 1;
  EXPECT_EQ(open(&name, &z16, &bad, &h), 7);
  ASSERT_EQ(open(&name, &z16, &mode, &h), 0);

  uint8_t rec[21] = {};
  PutText(rec, 0, 21, "Sales");
  std::string empty;
  // An empty key asks put to assign the next one: the pointer is replaced by a new BSTR holding
  // that key, which the caller frees.
  char* key = empty.data();
  int16_t add = 1;
  ASSERT_EQ(put(&h, &key, rec, &add), 0);
  ASSERT_NE(key, empty.data());
  EXPECT_STREQ(key, "0000000001");
  SysFreeString(reinterpret_cast<BSTR>(key));
  std::string given = "0000000005";
  key = given.data();
  ASSERT_EQ(put(&h, &key, rec, &add), 0);
  EXPECT_EQ(key, given.data());  // a key given is left alone
  // A put flag of 3 is refused with 7.
  int16_t badMode = 3;
  EXPECT_EQ(put(&h, &key, rec, &badMode), 7);

  // Block layout as read here: record count at offset 0, key length at offset 8, and at offset 24
  // a BSTR the caller must free.
  uint8_t block[32] = {};
  ASSERT_EQ(info(&h, block), 0);
  int32_t count;
  uint16_t kl;
  BSTR text;
  std::memcpy(&count, block, 4);
  std::memcpy(&kl, block + 8, 2);
  std::memcpy(&text, block + 24, sizeof text);
  // Two records were put, one under the assigned key and one under the given key.
  EXPECT_EQ(count, 2);
  EXPECT_EQ(kl, 10);
  ASSERT_NE(text, nullptr);
  SysFreeString(text);

  // Of these two option values only 0x1011 is accepted; with it, a lookup of "Sales" on index 1
  // reports through found the key of the first record added.
  int16_t index = 1, option = 0x1013;
  BSTR data = nullptr, found = nullptr;
  std::string k = "Sales";
  char* kp = k.data();
  EXPECT_EQ(get(&h, &index, &option, &kp, &data, &found, rec), 7);
  option = 0x1011;
  ASSERT_EQ(get(&h, &index, &option, &kp, &data, &found, rec), 0);
  EXPECT_STREQ(reinterpret_cast<char*>(found), "0000000001");
  SysFreeString(data);
  SysFreeString(found);
  ASSERT_EQ(close(&h), 0);
  // Closing a handle twice answers 4, and so does info on the closed handle.
  EXPECT_EQ(close(&h), 4);
  EXPECT_EQ(info(&h, block), 4);
}

// ------------------------------------------------------------------------------------------------
// Damaged and foreign files: a result code, never a crash.

class IsamDamageTest : public ::testing::Test {
protected:
  std::string Dir, Name;
  // Pristine copies of the descriptor and the data file, written back piece by piece by the tests.
  std::string Ism, Isd;
  void SetUp() override {
    Dir = TempDir(std::string("dmg-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    Name = Dir + "yOZDB31";
    TIsamFile f("");
    ASSERT_TRUE(f.CreateFile(Name, 10, kUserFormat));
    ASSERT_TRUE(f.Open(Name, 3));
    // 300 records push the data file past 40000 bytes, so cutting it in half lands inside records
    // and offset 4096 lies past its start.
    for (int i = 0; i < 300; ++i) ASSERT_TRUE(f.Add(UserRec("U" + std::to_string(i)).Data, ""));
    ASSERT_TRUE(f.Close());
    Ism = ReadAll(Name + ".ism");
    Isd = ReadAll(Name + ".isd");
    ASSERT_GT(Isd.size(), 40000u);
  }
  void TearDown() override { RemoveDir(Dir); }
  // Opens and scans everything; the first failure's code (1 = the scan simply ended).
  int16_t Use() {
    TIsamFile f("");
    // A failed open returns its own code, so Use can answer with a code that never comes from a
    // scan.
    if (!f.Open(Name, 3)) return f.LastError;
    UserRec u;
    f.First(0);
    int n = 0;
    while (f.GetNext(u.Data, 0, 16, "")) ++n;
    int16_t scan = f.LastError;
    // A lookup on index 7 for login "U150"; not found (1) keeps the scan's code, while any other
    // failure replaces it.
    if (!f.GetEqual(u.Data, 7, "U150") && f.LastError != 1) scan = f.LastError;
    if (scan == 1 && n != 300) scan = -1;  // records lost without a word
    f.Close();
    return scan;
  }
};

TEST_F(IsamDamageTest, DataFileTruncatedZeroedOrForeign) {
  WriteAll(Name + ".isd", "");
  // A data file cut short or overwritten is expected to give 15; one that is all zero or foreign
  // gives 8.
  EXPECT_EQ(Use(), 15);
  WriteAll(Name + ".isd", Isd.substr(0, 50));  // a header cut short
  EXPECT_EQ(Use(), 15);
  WriteAll(Name + ".isd", Isd.substr(0, Isd.size() / 2));
  EXPECT_EQ(Use(), 15);
  WriteAll(Name + ".isd", std::string(Isd.size(), '\0'));
  EXPECT_EQ(Use(), 8);
  WriteAll(Name + ".isd", std::string(5000, 'x'));
  EXPECT_EQ(Use(), 8);
  std::string torn = Isd;
  // Every seventh byte from 4096 on is overwritten and the bytes before it are kept.
  for (size_t i = 4096; i < torn.size(); i += 7) torn[i] = char(0xA5);
  WriteAll(Name + ".isd", torn);
  EXPECT_EQ(Use(), 15);
  WriteAll(Name + ".isd", Isd);
  // Restoring the saved bytes gives 1 again, so the earlier codes came from the bytes alone.
  EXPECT_EQ(Use(), 1);
}

TEST_F(IsamDamageTest, DescriptorTruncatedZeroedOrForeign) {
  WriteAll(Name + ".ism", "");
  EXPECT_EQ(Use(), 8);
  WriteAll(Name + ".ism", Ism.substr(0, 5));
  EXPECT_EQ(Use(), 8);
  // Dropping the last 3 bytes or flipping one bit at offset 20 gives 15; empty, zeroed, foreign or
  // data-file contents give 8.
  WriteAll(Name + ".ism", Ism.substr(0, Ism.size() - 3));
  EXPECT_EQ(Use(), 15);
  WriteAll(Name + ".ism", std::string(Ism.size(), '\0'));
  EXPECT_EQ(Use(), 8);
  WriteAll(Name + ".ism", "[Settings]\r\nName=yOZ\r\n");
  EXPECT_EQ(Use(), 8);
  std::string flipped = Ism;
  flipped[20] ^= 0x01;
  WriteAll(Name + ".ism", flipped);
  EXPECT_EQ(Use(), 15);
  WriteAll(Name + ".ism", Isd);  // a data file in place of the descriptor
  EXPECT_EQ(Use(), 8);
  WriteAll(Name + ".ism", Ism);
  EXPECT_EQ(Use(), 1);
  // A descriptor read once is not trusted blindly afterwards (changed a moment later: time stamps
  // have a granularity).
  Sleep(50);
  WriteAll(Name + ".ism", flipped);
  EXPECT_EQ(Use(), 15);
}

TEST_F(IsamDamageTest, AnyByteOfTheDescriptorChanged) {
  // Each byte in turn is XORed with 0x20 and the whole set is opened and scanned; only 8 or 15 are
  // accepted, so no single changed byte may be taken as valid.
  for (size_t i = 0; i < Ism.size(); ++i) {
    std::string bad = Ism;
    bad[i] ^= 0x20;
    WriteAll(Name + ".ism", bad);
    int16_t r = Use();
    EXPECT_TRUE(r == 8 || r == 15) << "byte " << i << ": " << r;
  }
}

// Damage SQLite cannot always see (it keeps no page checksums) may go unnoticed, but it never
// crashes a reader and never hands over a record of the wrong size.
TEST_F(IsamDamageTest, ScatteredDamageInTheDataFile) {
  // A fixed seed makes every trial's damage repeatable; trial % 5 gives 1 to 5 changed bytes, and
  // besides 8 and 15, a normal end (1) or silently lost records (-1) are accepted.
  unsigned seed = 2026;
  auto rnd = [&] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  for (int trial = 0; trial < 40; ++trial) {
    std::string bad = Isd;
    for (int k = 0; k < 1 + trial % 5; ++k) bad[rnd() % bad.size()] = char(rnd());
    WriteAll(Name + ".isd", bad);
    int16_t r = Use();
    EXPECT_TRUE(r == 1 || r == -1 || r == 8 || r == 15) << "trial " << trial << ": " << r;
  }
}

TEST_F(IsamDamageTest, DescriptorOfAnotherSetOrAMissingHalf) {
  TIsamFile f("");
  ASSERT_TRUE(f.CreateFile(Dir + "Deps", 10, kDepartmentFormat));
  WriteAll(Name + ".ism", ReadAll(Dir + "Deps.ism"));  // promises an index the data file lacks
  EXPECT_EQ(Use(), 15);
  // Same columns, other record size: records of the wrong length never reach a caller's buffer.
  ASSERT_TRUE(f.CreateFile(Dir + "Stats", 10, "X$*31"));
  // The record is added under the 21-byte Deps layout; after Stats' 31-byte descriptor replaces
  // Deps', the lookup must fail with 15 instead of filling rec.
  ASSERT_TRUE(f.Open(Dir + "Deps", 3));
  uint8_t rec[31] = {};
  ASSERT_TRUE(f.Add(rec, ""));
  ASSERT_TRUE(f.Close());
  WriteAll(Dir + "Deps.ism", ReadAll(Dir + "Stats.ism"));
  ASSERT_TRUE(f.Open(Dir + "Deps", 3));
  EXPECT_FALSE(f.GetEqual(rec, 0, "0000000001"));
  EXPECT_EQ(f.LastError, 15);
  ASSERT_TRUE(f.Close());
  WriteAll(Name + ".ism", Ism);
  DeleteFileA((Name + ".isd").c_str());
  // If open succeeded on the missing data file, the scan would find 0 of 300 records and Use would
  // return -1; getting 1 therefore means Open itself failed with 1.
  EXPECT_EQ(Use(), 1);
  EXPECT_EQ(GetFileAttributesA((Name + ".isd").c_str()), INVALID_FILE_ATTRIBUTES);  // not made anew
}

// ------------------------------------------------------------------------------------------------
// Several processes on one data set. The test program starts copies of itself that run only the
// IsamChild test, told what to do through the environment.

std::vector<std::string> Split(const std::string& s) {
  // Splits on '|'; adjacent bars give empty parts, and a string without bars gives one part.
  std::vector<std::string> parts;
  size_t p = 0, q;
  while ((q = s.find('|', p)) != std::string::npos) {
    parts.push_back(s.substr(p, q - p));
    p = q + 1;
  }
  parts.push_back(s.substr(p));
  return parts;
}

// The child's output goes to `log`, shown when the child fails.
HANDLE StartChild(const std::string& work, const std::string& log) {
  // The child is this same program limited by gtest filter to IsamChild.Work.
  char exe[MAX_PATH];
  GetModuleFileNameA(nullptr, exe, MAX_PATH);
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  // The log handle is inheritable and CREATE_ALWAYS empties an earlier log, so the churn rounds
  // each start a fresh churn.log.
  HANDLE out = CreateFileA(log.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  // The variable is set only around CreateProcessA, so this child inherits it and later children,
  // as well as this process, do not.
  SetEnvironmentVariableA(kChildVar, work.c_str());
  std::string cmd = "\"" + std::string(exe) + "\" --gtest_filter=IsamChild.Work";
  STARTUPINFOA si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  si.hStdOutput = si.hStdError = out;
  PROCESS_INFORMATION pi{};
  BOOL ok = CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
  SetEnvironmentVariableA(kChildVar, nullptr);
  // The child holds its own inherited copy of the log handle, so the parent's copy can be closed
  // at once.
  CloseHandle(out);
  // Returns null if the process could not be started; otherwise the caller owns the process handle
  // and must close it.
  if (!ok) return nullptr;
  CloseHandle(pi.hThread);
  return pi.hProcess;
}

// "add|NAME|ID|COUNT": adds COUNT users with empty keys, replacing every third one after it;
// "churn|NAME|ID": adds and replaces until killed.
TEST(IsamChild, Work) {
  char buf[1024];
  DWORD n = GetEnvironmentVariableA(kChildVar, buf, sizeof buf);
  // An unset variable or one of 1024 characters or more skips the test, which is how a normal run
  // passes over it.
  if (n == 0 || n >= sizeof buf) GTEST_SKIP() << "only run by the multi-process tests";
  std::vector<std::string> w = Split(buf);
  ASSERT_GE(w.size(), 3u);
  const std::string& name = w[1];
  // Churn runs up to INT32_MAX rounds, which in practice means until the parent kills it.
  const int count = w[0] == "add" ? std::stoi(w[3]) : INT32_MAX;
  TIsamFile f("");
  for (int i = 0; i < count; ++i) {
    // Logins like "C2-17" join child id and round number, so they are unique across all children.
    std::string login = "C" + w[2] + "-" + std::to_string(i);
    // Each add and each replace opens and closes the set, letting the other processes write in
    // between.
    ASSERT_TRUE(f.Open(name, 3)) << f.ErrorText();
    ASSERT_TRUE(f.Add(UserRec(login).Data, "")) << f.ErrorText();
    ASSERT_TRUE(f.Close());
    // Every third record, starting with the first, is found by login on index 7 and rewritten with
    // status "Replaced" under the key GetEqual left in LastKey.
    if (i % 3 == 0) {
      ASSERT_TRUE(f.Open(name, 3)) << f.ErrorText();
      UserRec u;
      ASSERT_TRUE(f.GetEqual(u.Data, 7, login)) << f.ErrorText();
      PutText(u.Data, 53, 31, "Replaced");
      ASSERT_TRUE(f.Replace(u.Data, f.LastKey)) << f.ErrorText();
      ASSERT_TRUE(f.Close());
    }
  }
}

class IsamProcessTest : public ::testing::Test {
protected:
  std::string Dir, Name;
  void SetUp() override {
    Dir = TempDir(std::string("proc-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    Name = Dir + "yOZDB31";
    TIsamFile f("");
    ASSERT_TRUE(f.CreateFile(Name, 10, kUserFormat));
  }
  void TearDown() override { RemoveDir(Dir); }
  // Every record along index 0, checked whole.
  std::vector<UserRec> All() {
    std::vector<UserRec> all;
    TIsamFile f("");
    EXPECT_TRUE(f.Open(Name, 3)) << f.ErrorText();
    UserRec u;
    f.First(0);
    while (f.GetNext(u.Data, 0, 16, "")) all.push_back(u);
    // The scan must end with 1, and the record count must equal the number of records scanned.
    EXPECT_EQ(f.LastError, 1) << f.ErrorText();
    EXPECT_EQ(f.RecordCount(), int32_t(all.size()));
    return all;
  }
};

TEST_F(IsamProcessTest, FourWritersAtOnce) {
  // Four children each adding 30 users should leave 120 distinct logins.
  const int kChildren = 4, kEach = 30;
  std::vector<HANDLE> procs;
  for (int c = 0; c < kChildren; ++c) {
    HANDLE p = StartChild("add|" + Name + "|" + std::to_string(c) + "|" + std::to_string(kEach),
                          Dir + "child" + std::to_string(c) + ".log");
    ASSERT_NE(p, nullptr);
    procs.push_back(p);
  }
  // All children must exit within 240 seconds.
  ASSERT_EQ(WaitForMultipleObjects(DWORD(procs.size()), procs.data(), TRUE, 240000), WAIT_OBJECT_0);
  for (int c = 0; c < kChildren; ++c) {
    // The preset 99 makes the check fail if the exit code cannot be read.
    DWORD code = 99;
    GetExitCodeProcess(procs[c], &code);
    EXPECT_EQ(code, 0u) << ReadAll(Dir + "child" + std::to_string(c) + ".log");
    CloseHandle(procs[c]);
  }
  std::set<std::string> logins;
  for (const UserRec& u : All()) {
    EXPECT_TRUE(logins.insert(u.Login()).second) << u.Login();
    EXPECT_EQ(u.Name(), "Name of " + u.Login());
    int i = std::stoi(u.Login().substr(u.Login().find('-') + 1));
    // The number after '-' is the child's round; rounds divisible by 3 were replaced, so for
    // example C1-6 must read "Replaced" and C1-7 "Available".
    EXPECT_EQ(u.Status(), i % 3 == 0 ? "Replaced" : "Available") << u.Login();
  }
  EXPECT_EQ(logins.size(), size_t(kChildren * kEach));
}

TEST_F(IsamProcessTest, KilledWriterLeavesOnlyCommittedRecords) {
  size_t before = 0;
  // Each round, the record count from the previous round is kept in before, and the new one must
  // be larger.
  for (int round = 0; round < 3; ++round) {
    HANDLE p = StartChild("churn|" + Name + "|" + std::to_string(round), Dir + "churn.log");
    ASSERT_NE(p, nullptr);
    // Let it write for a while (a loaded machine starts it late), then kill it wherever it is.
    TIsamFile f("");
    for (const DWORD start = GetTickCount(); GetTickCount() - start < 60000;) {
      Sleep(10);
      if (f.Open(Name, 3)) {
        int32_t n = f.RecordCount();
        f.Close();
        // Waits until 15 + 7 * round records have been added beyond before, that is 15, 22 and 29,
        // or until 60 seconds have passed.
        if (n >= int32_t(before) + 15 + 7 * round) break;
      }
    }
    ASSERT_TRUE(TerminateProcess(p, 9));
    ASSERT_EQ(WaitForSingleObject(p, 60000), WAIT_OBJECT_0);
    CloseHandle(p);
    std::vector<UserRec> all = All();
    EXPECT_GT(all.size(), before);
    // A record that took only part of a write would show Comments differing from Name.
    for (const UserRec& u : all) EXPECT_EQ(u.Comments(), u.Name()) << u.Login();
    before = all.size();
  }
  // Still writable.
  TIsamFile f("");
  ASSERT_TRUE(f.Open(Name, 3));
  ASSERT_TRUE(f.Add(UserRec("AFTER").Data, ""));
  // After three kills the set still takes a new record, and the count rises by exactly one.
  EXPECT_EQ(f.RecordCount(), int32_t(before + 1));
}

}  // namespace
