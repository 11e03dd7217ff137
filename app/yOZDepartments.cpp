// The departments dialog.
#include "yOZDepartments.h"

#include "FormFields.h"
#include "Main.h"

TfrmyOZDepartments* frmyOZDepartments = nullptr;

namespace {

// These are the callbacks TfrmListAdmin runs for the departments, in this order: create the file,
// fill the names, read by key, add, rename from the old name to the new one, and delete by key.
// The last slot is left null.
const TListStore DepartmentStore = {
    [] { yOZDepartment->CreateDepartmentFile(); },
    [](TStrings* Names) { yOZDepartment->FillDepartmentList(Names); },
    [](int Key) { return yOZDepartment->ReadDepartment(Key); },
    [](const std::string& Name) { yOZDepartment->AddDepartment(Name); },
    [](const std::string& OldName, const std::string& NewName) { yOZDepartment->ReplaceDepartment(OldName, NewName); },
    [](int Key) { yOZDepartment->DeleteDepartment(Key); },
    nullptr,
};

}  // namespace

TfrmyOZDepartments::TfrmyOZDepartments(TComponent* AOwner)
    : TfrmListAdmin(AOwner, "Department", "Administer_departments", DepartmentStore) {}

void TfrmyOZDepartments::Publish(TPublisher<TfrmyOZDepartments>& p) {
  p.Method("FormClose", &TfrmyOZDepartments::FormClose);
  // The resource's handler name lstDepartmentsClick is bound to the base class's ListClick.
  p.Method("lstDepartmentsClick", &TfrmyOZDepartments::ListClick);
}

void TfrmyOZDepartments::Loaded() {
  FindField(this, lstDepartments, "lstDepartments");
  FindField(this, txtDepartment, "txtDepartment");
  // The shared list and entry fields are set before the base Loaded runs, so they are in place
  // when it does.
  FList = lstDepartments;
  FEntry = txtDepartment;
  TfrmListAdmin::Loaded();
}

// The board's tree follows the list however the dialog is closed (button, Esc or close box).
void TfrmyOZDepartments::FormClose(TObject*, TCloseAction&) {
  if (frmMain) frmMain->RefillTree();
}
