#pragma once
// The folder choice of the project manager: where to move projects, where
// a folder goes (fmFolderModeDlg) or where a folder of the bin returns to.
// Offers the private roots the user may see and the common root with their
// subtrees, never the bin; a folder can be created on the way.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TManagerProgData;

class TfmProjectMove : public QDialog {
public:
    TfmProjectMove(QWidget *owner, TManagerProgData &data, const QString &projectNames, const QString &fileName);

    QString FFolderDestName;
    int FFolderDestCode = 0; // preset by the caller
    int FFolderExclude = 0;  // left out with its subtree
    bool Apply = false;

    QLabel *lbMove = nullptr;
    QLabel *lbProjectName = nullptr;
    QLineEdit *e_ProjName = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void BuildTree();
    void CreateFolder();

    TManagerProgData &FData;
    QTreeWidget *tvFolders = nullptr;
    QLineEdit *e_filename = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnCreateFolder = nullptr;
};

// Moves the folder with the code: true when confirmed, with the
// destination's code in folderCode.
bool fmFolderModeDlg(QWidget *owner, TManagerProgData &data, int &folderCode, const QString &names,
                     const QString &fileName);
