/*
 * Test helpers that replace store hooks with recording or controllable functions and handle raw
 * files and record bytes. RecordMessageBoxes points StoreMessageBox at RecordBox, which appends
 * each text to ShownMessageBoxes. For its lifetime, TLetGoOnFirstPause points WinUtilsRetryPause
 * at LetGoThenPause, and puts Sleep back when it is destroyed. RunAtOnce holds its threads until
 * all have started, then gathers their exception messages, and the Put/Get helpers read and write
 * fields at fixed offsets of a byte buffer.
 */
#include "StoreTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>
#include <utility>

#include "SysUtils.h"
#include "WinUtils.h"
#include "yOZCB.h"

namespace {

// The box type is ignored; only the text is kept, in the order the boxes were shown.
void RecordBox(const std::string& Text, TStoreMsgBoxType) { ShownMessageBoxes.push_back(Text); }

}  // namespace

std::vector<std::string> ShownMessageBoxes;

void RecordMessageBoxes() {
  // Cleared first, so a test sees only the boxes shown since it called this.
  ShownMessageBoxes.clear();
  StoreMessageBox = RecordBox;
}

std::string ReadWholeFile(const std::string& FileName) {
  // Binary mode keeps CR LF pairs as they are, so tests can compare exact bytes.
  std::ifstream f(FileName, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

void WriteWholeFile(const std::string& FileName, const std::string& Text) {
  // Truncating means a shorter text leaves no tail of what the file held before.
  std::ofstream f(FileName, std::ios::binary | std::ios::trunc);
  f << Text;
}

std::vector<std::string> SplitLines(const std::string& Text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // A final CR LF yields no empty last line: "A\r\nB\r\n" gives {"A", "B"}, and empty text gives
  // no lines.
  while (start < Text.size()) {
    size_t end = Text.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(Text.substr(start));
      break;
    }
    lines.push_back(Text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

std::vector<std::string> RunAtOnce(int Count, const std::function<void(int)>& Work) {
  // Each thread counts this down when it starts and spins until it reaches zero, so Work begins
  // only after the last thread has started.
  std::atomic<int> waiting{Count};
  // One slot per thread, so no two threads write the same slot; an empty slot means that thread
  // raised nothing.
  std::vector<std::string> failures(Count);
  std::vector<std::thread> threads;
  for (int i = 0; i < Count; ++i)
    threads.emplace_back([&, i] {
      --waiting;
      while (waiting.load() > 0) std::this_thread::yield();
      try {
        Work(i);
      } catch (const Exception& e) {
        failures[i] = e.Message;
      } catch (const std::exception& e) {
        failures[i] = e.what();
      }
    });
  for (std::thread& t : threads) t.join();
  std::vector<std::string> raised;
  for (const std::string& f : failures)
    if (!f.empty()) raised.push_back(f);
  return raised;
}

namespace {
std::function<void()> PendingLetGo;
int PausesMade = 0;
// Same signature as Sleep, so it can replace WinUtilsRetryPause. std::exchange empties
// PendingLetGo before running it, so LetGo runs on the first pause only, while every pause is
// still counted and still sleeps.
void WINAPI LetGoThenPause(DWORD Ms) {
  ++PausesMade;
  if (auto letGo = std::exchange(PendingLetGo, nullptr)) letGo();
  Sleep(Ms);
}
}  // namespace

TLetGoOnFirstPause::TLetGoOnFirstPause(std::function<void()> LetGo) {
  PendingLetGo = std::move(LetGo);
  PausesMade = 0;
  WinUtilsRetryPause = &LetGoThenPause;
}

TLetGoOnFirstPause::~TLetGoOnFirstPause() {
  // Puts back the real Sleep so later tests pause normally, and drops a LetGo that no pause ran.
  WinUtilsRetryPause = &Sleep;
  PendingLetGo = nullptr;
}

int TLetGoOnFirstPause::Pauses() const { return PausesMade; }

std::string Raised(const std::function<void()>& Op) {
  try {
    Op();
  } catch (const Exception& e) {
    return e.Message;
  }
  return "no exception";
}

void PutText(uint8_t* Rec, size_t Offset, size_t Size, const std::string& Text) {
  // The whole field is zeroed, then at most Size - 1 bytes are copied: with Size 5, "Hello!" is
  // stored as "Hell" plus a zero byte.
  std::memset(Rec + Offset, 0, Size);
  std::memcpy(Rec + Offset, Text.data(), std::min(Text.size(), Size - 1));
}

std::string GetText(const uint8_t* Rec, size_t Offset, size_t Size) {
  const char* p = reinterpret_cast<const char*>(Rec + Offset);
  // strnlen stops at the first zero byte or after Size bytes, so a field filled to its end is
  // still read within the field.
  return std::string(p, strnlen(p, Size));
}

// Two bytes in the machine's byte order; memcpy means Offset need not be aligned.
void PutInt(uint8_t* Rec, size_t Offset, int16_t Value) { std::memcpy(Rec + Offset, &Value, 2); }

int16_t GetInt(const uint8_t* Rec, size_t Offset) {
  int16_t v;
  std::memcpy(&v, Rec + Offset, 2);
  return v;
}

void SetDatabaseFolder(const std::string& Folder) {
  TyOZCB cb;
  TyOZCBRec rec;
  // The other settings are loaded first, so only the database path changes when they are saved
  // back.
  cb.LoadSettings(rec);
  rec.yOZDBasePath = Folder;
  cb.SaveSettings(rec);
}
