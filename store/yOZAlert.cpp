/*
 * Keeps a user's watch list as triples of lines (login, name, last seen status) in one string
 * list, and the index of a triple's first line is what FillList and GetName pass between them.
 * CheckAlerts compares each triple with the board's rows. It adds a line of text to AlertText for
 * each change and stores the new status, so a change is told only once. The list is saved through
 * WriteFileWhole. AlertFileToRead and SaveAlertFile choose its folder: the user's own folder when
 * a list is kept there, else the Windows directory.
 */
#include "yOZAlert.h"

#include <windows.h>

#include "KLNStringUtils.h"
#include "SysUtils.h"
#include "WinUtils.h"

TyOZAlert::TyOZAlert() : Alerts(std::make_unique<TStringList>()) {}

TyOZAlert::~TyOZAlert() = default;

void TyOZAlert::AddAlert(const std::string& LogInName, const std::string& Name, const std::string& Status) {
  // A blank login is refused before anything is added, so the list holds only whole triples.
  if (Trim(LogInName).empty()) throw Exception("LogInName must have a value");
  Alerts->Add(LogInName);
  Alerts->Add(Name);
  Alerts->Add(Status);
}

void TyOZAlert::CheckAlerts(IBoardView* Board) {
  // Cleared on every check: an empty text afterwards means no watched user changed.
  AlertText.clear();
  // Only whole triples count: seven lines give two watched users.
  const int watched = Alerts->Count() / 3;
  const int rows = Board->RowCount();
  std::vector<TListRow> board;
  board.reserve(rows);
  // The board's rows are read once, not once for each watched user.
  for (int r = 0; r < rows; ++r) board.push_back(Board->Row(r));
  for (int i = 0; i < watched; ++i) {
    for (const TListRow& row : board) {
      // The login must match exactly, while the status below is compared ignoring case:
      // "available" against "Available" gives no alert.
      if (row.SubItem(bsLogInName) != Alerts->Strings(3 * i)) continue;
      std::string seen = Alerts->Strings(3 * i + 2);
      std::string now = row.SubItem(bsStatus);
      if (UpperCase(seen) == UpperCase(now)) continue;
      // Each change ends with a carriage return, so several changes read as separate lines.
      AlertText += Alerts->Strings(3 * i + 1) + " has changed status from \"" + seen + "\" to \"" + now + "\"\r";
      Alerts->SetStrings(3 * i + 2, now);
    }
  }
}

// Every triple with this login is updated, not only the first.
void TyOZAlert::Seen(const std::string& LogInName, const std::string& Status) {
  // Matched as CheckAlerts matches the board's rows.
  for (int i = 0; i < Alerts->Count() / 3; ++i)
    if (Alerts->Strings(3 * i) == LogInName) Alerts->SetStrings(3 * i + 2, Status);
}

void TyOZAlert::Clear() { Alerts->Clear(); }

void TyOZAlert::FillList(TStrings* Names) {
  // Names is not cleared first. Each name's object is its triple's first index, 3 for the second
  // watched user, ready for GetName.
  for (int i = 0; i < Alerts->Count() / 3; ++i)
    Names->AddObject(Alerts->Strings(3 * i + 1), reinterpret_cast<TObject*>(static_cast<intptr_t>(3 * i)));
}

int TyOZAlert::IndexOf(const std::string& Text) const {
  // Every line of the list is compared, ignoring case; the first matching index wins.
  for (int i = 0; i < Alerts->Count(); ++i)
    if (SameText(Alerts->Strings(i), Text)) return i;
  return -1;
}

bool TyOZAlert::Contains(const std::string& LogInName) const { return IndexOf(LogInName) >= 0; }

std::string TyOZAlert::GetName(int Index) const { return Alerts->Strings(Index + 1); }

void TyOZAlert::SetName(const std::string& LogInName, const std::string& Name) {
  int i = IndexOf(LogInName);
  if (i == -1) throw Exception("Unable to find the user " + LogInName);
  Alerts->SetStrings(i + 1, Name);
}

void TyOZAlert::LoadFromFile(const std::string& FileName) { Alerts->LoadFromFile(FileName); }

void TyOZAlert::SaveToFile(const std::string& FileName) {
  WriteFileWhole(FileName, [this](TStream* S) { Alerts->SaveToStream(S); });
}

void WriteFileWhole(const std::string& FileName, const std::function<void(TStream*)>& Write) {
  // Named for this process: two copies of one login writing at once never share a half-written file.
  // The errors name FileName: the file beside it is ours, and means nothing to the user.
  const std::string part = FileName + "." + std::to_string(GetCurrentProcessId()) + ".tmp";
  // The file is opened with no sharing, and CREATE_ALWAYS empties a file left by an earlier run
  // under the same process id.
  HANDLE h = CreateFileA(part.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD e = GetLastError();
    throw EFCreateError("Cannot create file \"" + FileName + "\". " + SysErrorMessage(e));
  }
  // Armed only once the file exists; its callback deletes that file.
  TFailScope leftOver([&] { DeleteFileA(part.c_str()); });
  {
    // The handle closes at the end of this block, before the move, which cannot take a file still
    // held open without sharing.
    TScopeExit closed([h] { CloseHandle(h); });
    THandleStream f(h);
    Write(&f);
    // On the disk before it takes the old file's place: a power cut leaves the one or the other.
    if (!FlushFileBuffers(h)) {
      const DWORD e = GetLastError();
      throw EWriteError("Cannot write file \"" + FileName + "\". " + SysErrorMessage(e));
    }
  }
  // The replace is one step, and MOVEFILE_WRITE_THROUGH returns only once the move is on the disk.
  if (!MoveFileExA(part.c_str(), FileName.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const DWORD e = GetLastError();
    throw EFCreateError("Cannot create file \"" + FileName + "\". " + SysErrorMessage(e));
  }
}

std::string AlertFileIn(const std::string& Folder) { return AddBackslash(Folder) + GetLogInName() + ".yOZ"; }

std::string AlertFileToRead(const std::string& WindowsDir, const std::string& OwnFolder) {
  // An empty OwnFolder is never tested.
  if (!OwnFolder.empty() && FileExists(AlertFileIn(OwnFolder))) return AlertFileIn(OwnFolder);
  return AlertFileIn(WindowsDir);
}

void SaveAlertFile(TyOZAlert* Alerts, const std::string& WindowsDir, const std::string& OwnFolder) {
  if (OwnFolder.empty()) return Alerts->SaveToFile(AlertFileIn(WindowsDir));
  // A list already kept in OwnFolder is written there, where AlertFileToRead looks first.
  if (!FileExists(AlertFileIn(OwnFolder))) {
    try {
      Alerts->SaveToFile(AlertFileIn(WindowsDir));
      return;
    } catch (const Exception&) {
      // Not ours to write: the list goes to the user's own folder below.
    }
    // The result is not checked: a folder that cannot be made shows up as the save below raising.
    CreateDirectoryA(OwnFolder.c_str(), nullptr);
  }
  Alerts->SaveToFile(AlertFileIn(OwnFolder));
}
