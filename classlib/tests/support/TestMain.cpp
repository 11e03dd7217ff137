// The main of every test program. It marks its start in the file YOZ_TEST_STARTED names, and its end,
// with its status, in the same file: the runner (runtest.sh) starts a program again only when it ended
// without the first mark (Wine ended it before any code of ours ran), and counts a status 0 as a pass
// only with the second (Wine ends a crashed program with status 0 now and then). YOZ_TEST_CRASH makes
// the program crash at once instead of testing, so the runner's test can see a crash end the program
// with its report; YOZ_TEST_CRASH=0 ends it at once with status 0, as Wine ends a crash now and then.
// A filter that selects no test fails.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace {

void Mark(const std::string& Path, const std::string& Text) {
  HANDLE f = CreateFileA(Path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(f, Text.data(), static_cast<DWORD>(Text.size()), &written, nullptr);
  CloseHandle(f);
}

int RunTests(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const int failed = RUN_ALL_TESTS();
  // A filter that selects nothing (a misspelt name) would pass having tested nothing. Without one, a
  // program whose tests are all steps that a script runs one by one (store_MultiCopy) selects none.
  if (::testing::UnitTest::GetInstance()->test_to_run_count() == 0 && GTEST_FLAG_GET(filter) != "*") {
    std::printf("FAILED: no test matches the filter \"%s\"\n", GTEST_FLAG_GET(filter).c_str());
    return 1;
  }
  return failed;
}

}  // namespace

int main(int argc, char** argv) {
  std::string mark;
  if (const char* m = std::getenv("YOZ_TEST_STARTED")) mark = m;
  // Programs a test starts (a second copy of itself, a helper) are not the runner's to judge.
  SetEnvironmentVariableA("YOZ_TEST_STARTED", nullptr);
  _putenv("YOZ_TEST_STARTED=");
  if (!mark.empty()) Mark(mark, "started\n");
  if (const char* crash = std::getenv("YOZ_TEST_CRASH")) {
    if (std::string(crash) == "0") ExitProcess(0);
    *static_cast<volatile int*>(nullptr) = 0;
  }
  const int status = RunTests(argc, argv);
  std::fflush(stdout);
  if (!mark.empty()) Mark(mark, "ended " + std::to_string(status) + "\n");
  return status;
}
