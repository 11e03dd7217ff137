#pragma once
// The comment editor: a comment on the board, under a rotated three-dimensional title. It edits the
// user's own comment, or, after an administrator set a colleague's status, that colleague's.
#include <string>

#include "Forms.h"
#include "StdCtrls.h"
#include "dxfLabel.h"

class TfrmyOZComments : public TForm {
  YOZ_CLASS(TfrmyOZComments, TForm)
public:
  explicit TfrmyOZComments(TComponent* AOwner) : TForm(AOwner) {}

  TLabel* Label1 = nullptr;
  TEdit* txtComments = nullptr;
  TdxfLabel* RotatedLabel = nullptr;
  TButton *btnOk = nullptr, *btnCancel = nullptr;

  // Whose comment the dialog edits while it is shown: the current user's own when empty or his login.
  std::string LogInName;

  void FormShow(TObject* Sender);
  void btnOkClick(TObject* Sender);
  void btnCancelClick(TObject* Sender);

  void Loaded() override;
  static void Publish(TPublisher<TfrmyOZComments>& p);

private:
  bool Own() const;
};

// Shows the comment dialog for LogInName's comment (empty: the current user's own).
void EditComment(const std::string& LogInName);

extern TfrmyOZComments* frmyOZComments;
