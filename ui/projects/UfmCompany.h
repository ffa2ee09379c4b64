#pragma once
// "Организации": the organisations of the projects database (contractors,
// customers, expert organisations) with their addresses, tax details, bank
// and contact persons. The user files them into categories, finds them,
// exports all of them into an organisations archive and imports such an
// archive, and picks one. Every saved row is committed at once; choosing
// ("Применить") only picks the focused organisation.

#include "UfmDbList.h"

#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QStatusBar;
class QTabWidget;
class QToolButton;
class TdmData;

// Bits of Changed: an organisation row was saved; a bank row was saved.
inline constexpr int CompanyChangedOrg = 1;
inline constexpr int CompanyChangedBank = 4;
// SelectOrgan's bit: the user chose an organisation.
inline constexpr int fmselectOrganOK = 8;

class TfmCompany : public TfmDbList {
public:
    // Mode 0 with a size grip on the status bar, 1 without. The list is
    // positioned on the organisation of IDOrg when it is not "-1", else on
    // the one whose OKPO is OKPOOrg when that is not empty. Works on the
    // data module's projects database (dmData).
    TfmCompany(QWidget *owner, int mode, const QString &IDOrg, const QString &OKPOOrg);
    // The fields' handlers are let go first: hiding the window moves the
    // focus, which must not save into a window being destroyed.
    ~TfmCompany() override;

    bool Apply() const { return FApply; }
    const QString &CurOrgID() const { return FCurOrgID; }
    const QString &CurOrgFullName() const { return FCurOrgFullName; }
    // At opening the OKPO to position on; after a choice the chosen one's.
    const QString &OKPOOrg() const { return FOKPOOrg; }
    const QString &Email() const { return FEmail; }
    int Changed() const { return FChanged; }
    const QString &AddCaption() const { return FAddCaption; }
    // Appended to the caption "Организации".
    void SetAddCaption(const QString &text);

    TDbTableModel *Contacts() const { return FContacts; }
    TDbGrid *ContactGrid() const { return grContacts; }
    // The value of the focused organisation; empty when none.
    QString Current(const QString &field) const;
    // Focuses the organisation whose field has the value; false when no
    // shown organisation has it.
    bool Locate(const QString &field, const QString &value);

    // "Применить", a double click: refused for an organisation without a
    // full name.
    void Choose() override;
    // "Поместить в категорию".
    void PutInCategory();
    // The filter of the category list and the search text.
    void ApplyFilter();
    // The bank button: the bank list on the organisation's bank.
    void ChooseBank();
    void AddContact();
    void DeleteContact();
    // Saves the contact being edited; false, after the error box, when it
    // could not be saved.
    bool PostContact();
    // "Сохранить в архив" into that file (".tmpl" appended when the name
    // lacks it) and "Загрузить архив" from it, each reported in a box; true
    // on success.
    bool SaveArchive(QString fileName);
    bool LoadArchive(const QString &fileName);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void AddRow() override;
    void DeleteRow() override;
    void UpdateActions() override;
    void AfterPost() override;
    bool HasPending() override;
    bool SavePending() override;
    void DropPending() override;

    void BuildDetails();
    QLineEdit *DetailEdit(QWidget *page, const QString &name, const QString &field, int length, bool saveOnLeave,
                          const QString &allowed = QString());
    void FillCategories();
    void OpenList(const QString &id);
    void RowChanged(int row);
    void ShowDetails();
    // The bank fields of the focused organisation (read again when its
    // bank changed, or with force).
    void ShowBank(bool force = false);
    void OpenContacts();
    void OKPOEntered();
    void ShowCategoryCount(const QString &categoryId);
    QString ChosenCategory() const;
    void SelectCategoryInList(const QString &id);

    TdmData &FDm;
    QComboBox *cbCategory = nullptr;
    QLineEdit *edSearch = nullptr;
    QAction *actSearch = nullptr;
    QAction *actToCategory = nullptr;
    QAction *actApply = nullptr;
    QAction *actExit = nullptr;
    QAction *actLoadArchive = nullptr;
    QAction *actSaveArchive = nullptr;
    QTabWidget *pcDetails = nullptr;
    QLineEdit *edOKPO = nullptr;
    QLineEdit *edBank = nullptr;
    QLineEdit *edMFO = nullptr;
    QLineEdit *edCity = nullptr;
    QToolButton *btnBank = nullptr;
    QList<QPair<QLineEdit *, QString>> FDetailEdits; // edit, field
    TDbTableModel *FContacts = nullptr;
    TDbGrid *grContacts = nullptr;
    QPushButton *btnContactDelete = nullptr;
    QPushButton *btnContactAdd = nullptr;
    QPushButton *btnContactSave = nullptr;
    QStatusBar *StatusBar = nullptr;
    QLabel *sbCategory = nullptr;
    QLabel *sbCount = nullptr;

    QString FCurOrgID = QStringLiteral("-1");
    QString FCurOrgFullName;
    bool FApply = false;
    QString FIDOrg;
    QString FOKPOOrg;
    QString FAddCaption;
    QString FEmail;
    int FChanged = 0;
    bool FLoading = false;
    bool FContactPostQueued = false;
    QString FShownBank = QStringLiteral("-");
};

// Runs the organisations window positioned on the id ("-1": none), else on
// the OKPO passed in okpoOrName; when the user chose, the id becomes the
// chosen organisation's and okpoOrName its full name. Returns whether the
// user chose.
bool fmCompanyDLG(QWidget *owner, int mode, QString &id, QString &okpoOrName);

// The organisations window of the e-document exchange, positioned on the
// id when given, else on the full name, else on the OKPO; the caption
// addition is appended. With showChoose and a caption addition the apply
// button reads "Выбрать"; without showChoose it is hidden and the cancel
// button reads "Выход". On a choice name, OKPO, id and e-mail take the
// chosen organisation's and the result is Changed plus fmselectOrganOK;
// otherwise the result is Changed, and when data were saved and the
// focused organisation is the one passed, name, OKPO and id are refreshed
// from it and the e-mail emptied. The last flag has no effect.
int SelectOrgan(QString &name, QString &okpo, QString &id, QString &email, const QString &addCaption, bool showChoose,
                bool unused = false);
