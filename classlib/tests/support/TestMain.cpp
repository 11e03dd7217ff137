// The main of every test program. Its first act is to make the file YOZ_TEST_STARTED names: the
// runner (runtest.sh) starts a program again only when it ended without it, that is when Wine ended it
// before any code of ours ran. YOZ_TEST_CRASH makes the program crash at once instead of testing, so
// the runner's test can see a crash end the program with its report. A filter that selects no test fails.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  if (const char* mark = std::getenv("YOZ_TEST_STARTED"))
    CloseHandle(CreateFileA(mark, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (std::getenv("YOZ_TEST_CRASH")) *static_cast<volatile int*>(nullptr) = 0;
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
