// The comment editor.
#include "yOZComments.h"

#include "FormFields.h"
#include "Main.h"

// Null until the form is created elsewhere; EditComment dereferences it, so the form must exist
// before any call.
TfrmyOZComments* frmyOZComments = nullptr;

void TfrmyOZComments::Publish(TPublisher<TfrmyOZComments>& p) {
  p.Method("FormShow", &TfrmyOZComments::FormShow);
  p.Method("btnOkClick", &TfrmyOZComments::btnOkClick);
  p.Method("btnCancelClick", &TfrmyOZComments::btnCancelClick);
}

void TfrmyOZComments::Loaded() {
  FindField(this, Label1, "Label1");
  FindField(this, txtComments, "txtComments");
  FindField(this, RotatedLabel, "RotatedLabel");
  FindField(this, btnOk, "btnOk");
  FindField(this, btnCancel, "btnCancel");
  TForm::Loaded();
}

void EditComment(const std::string& LogInName) {
  frmyOZComments->LogInName = LogInName;
  // The scope guard empties LogInName when EditComment returns. A later ShowModal that does not go
  // through EditComment then edits the user's own comment, since Own() treats an empty name as the
  // user's own.
  TScopeExit forget([] { frmyOZComments->LogInName.clear(); });
  frmyOZComments->ShowModal();
}

// Both an empty name and the current user's own login count as the user's own comment.
bool TfrmyOZComments::Own() const { return LogInName.empty() || LogInName == yOZCurrentUser->LogInName; }

void TfrmyOZComments::FormShow(TObject*) {
  RotatedLabel->SetCaption("yOZ Comments");
  if (Own()) {
    // The current user is reloaded first, so the box shows the stored comment rather than a copy
    // kept in memory.
    yOZFile->LoadCurrentUser();
    txtComments->SetText(yOZCurrentUser->Comments);
  } else {
    // The colleague's record is read into a local that is dropped once its comment is in the box.
    TUser user;
    yOZFile->LoadUser(LogInName, user);
    txtComments->SetText(user.Comments);
  }
  // All text is selected and the box focused, so typing replaces the old comment at once.
  txtComments->SelectAll();
  SetActiveControl(txtComments);
}

// A comment is no status change: the record is rewritten without a log line.
void TfrmyOZComments::btnOkClick(TObject*) {
  if (Own()) {
    yOZCurrentUser->Comments = txtComments->Text();
    yOZFile->UpdateUser(yOZCurrentUser);
  } else {
    // Only the colleague's comment: what changed meanwhile in his record stays.
    yOZFile->UpdateComments(LogInName, txtComments->Text());
  }
  // The board list is refilled so the new comment shows; this step is skipped when there is no
  // main form.
  if (frmMain) yOZFile->FillMainList(frmMain->Board());
  SetModalResult(mrOk);
}

void TfrmyOZComments::btnCancelClick(TObject*) { SetModalResult(mrCancel); }
