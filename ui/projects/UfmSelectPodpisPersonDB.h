#pragma once
// "Выбор подписанта из базы организаций": a signer picked among the
// contacts of a project's customer and designer organisations, grouped by
// organisation under its role ("Заказчик", "Проектировщик"). The
// organisations are read again from the projects database when the list
// is loaded, so the caller's organisation objects are refreshed too.

#include <QDialog>
#include <QString>

class QPushButton;
class QStandardItem;
class QStandardItemModel;
class QTreeView;
class TCompany;
class TIBDatabase;
class TIBSQL;

// Item data of a contact row (column 0).
inline constexpr int ContactIdRole = Qt::UserRole + 1;
inline constexpr int CompanyIdRole = Qt::UserRole + 2;
inline constexpr int ContactNameRole = Qt::UserRole + 3;
inline constexpr int ContactDolgnRole = Qt::UserRole + 4;
inline constexpr int ContactPhoneRole = Qt::UserRole + 5;
inline constexpr int ContactEmailRole = Qt::UserRole + 6;
inline constexpr int CompanyPhoneRole = Qt::UserRole + 7;
inline constexpr int CompanyEmailRole = Qt::UserRole + 8;

class TfmSelectPodpisPersonDB : public QDialog {
public:
    // Columns of the list.
    enum { colDolgn = 0, colIOF, colCount };

    // The organisations (either may be none) and the statements to read
    // them with; contactId is the caller's current contact.
    TfmSelectPodpisPersonDB(QWidget *owner, TCompany *podryadComp, TCompany *zakazComp, TIBDatabase &db, TIBSQL &sq1,
                            TIBSQL &sq2, int contactId);

    QTreeView *List() const { return dxContacts; }
    QStandardItemModel *Model() const { return FModel; }

    // Reads the organisations and fills the list: the customer's contacts
    // under "1" and its name, the designer's under "5".
    void LoadContacts();
    // Focuses the contact of that id; false when the list has none.
    bool FocusContact(const QString &contactId);
    // The focused contact row (column 0); none on a group row or when the
    // list is empty.
    QStandardItem *CurrentContact() const;
    // Whether the focused row can be chosen: a contact whose id is not -1.
    bool CanApply() const;
    // "Применить", Enter, a double click: 1 when CanApply, else 2.
    void ApplyOrExit();
    // "Список организаций".
    void ShowOrganisations();

    // A group row's caption for its key: two blanks, the role of the key's
    // first digit, a blank and the rest of the key; a key without a role
    // digit unchanged.
    static QString GroupCaption(const QString &key);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void AddContacts(TCompany *company, TIBSQL &sq, QChar role);
    void UpdateActions();

    TCompany *PodryadComp;
    TCompany *ZakazComp;
    TIBDatabase &FDB;
    TIBSQL &IBSQL1;
    TIBSQL &IBSQL2;
    QString FContID;
    QStandardItemModel *FModel = nullptr;
    QTreeView *dxContacts = nullptr;
    QPushButton *btnApply = nullptr;
    QPushButton *btnExit = nullptr;
    QPushButton *btnOrgList = nullptr;
};

// The signer chooser over the designer and the customer organisation: 1
// when a contact was chosen (its id, name and post returned, and its phone
// and e-mail, else those of its organisation), otherwise the chooser's
// result (2).
int SelctContactFromDB(TCompany *podryadComp, TCompany *zakazComp, TIBDatabase &db, TIBSQL &sq1, TIBSQL &sq2,
                       int &contactId, QString &name, QString &dolgn, QString &phone, QString &email);
