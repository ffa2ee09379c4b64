#pragma once
// "Выбор Email": the contacts of one organisation with their positions and
// e-mail addresses, sorted by name; only a contact with an address can be
// chosen.

#include <QDialog>
#include <QString>

#include <vector>

class QPushButton;
class QTreeWidget;

struct TPersonEmailRow {
    QString Id;
    QString Fio;
    QString Dolgn;
    QString Email;
};

class TfmSelectPersonEmail : public QDialog {
public:
    TfmSelectPersonEmail(QWidget *owner, const QString &companyId, std::vector<TPersonEmailRow> rows);

    // The current row; empty texts when there is none.
    TPersonEmailRow Current() const;
    QString FCompanyId;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void Choose();
    void UpdateButtons();

    std::vector<TPersonEmailRow> FRows;
    QTreeWidget *grContacts = nullptr;
    QPushButton *btSelect = nullptr;
};

// The contacts of the organisation in the projects database (table
// CONTACTS).
std::vector<TPersonEmailRow> LoadPersonEmailRows(const QString &companyId);
