#pragma once
// Sending a printed document (a PDF exported from the report window, or a
// file the user picks) to the outside e-document service "Вчасно" for
// signing with a counterparty: the parameters dialog, the upload, the send
// to the counterparty when the counterparty signs first, and the outcome.
// Also the pieces the service's windows share: the client bound to the
// program's message box, the token check of the callers, and the slots
// that the program's start-up binds.

#include <QDate>
#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class QUrl;
class TVchasnoSvc;

struct TVchasnoSlots {
    // The organisations picker positioned on the organisation (id, else
    // name): true when the user chose one, with its name, ЄДРПОУ code, id
    // and e-mail.
    std::function<bool(QWidget *owner, QString &name, QString &okpo, QString &id, QString &email)> SelectOrgan;
    // The e-mail picker among an organisation's contacts (ShowPersonEmail
    // unless set): name, e-mail, position.
    std::function<void(QWidget *owner, const QString &companyId, QString &name, QString &email, QString &dolgn)>
        PersonEmail;
    // Opens a downloaded file, or a document's web address, with the
    // desktop's handler (tests record).
    std::function<bool(const QString &path)> OpenFile;
    std::function<bool(const QUrl &url)> OpenUrl;
    // The save dialog (filter "Name|*.ext"): the chosen name, empty when
    // cancelled.
    std::function<QString(QWidget *owner, const QString &folder, const QString &proposed, const QString &filter)>
        AskSaveFileName;
};
TVchasnoSlots &VchasnoSlots();

// A client whose messages go to the program's message box and whose save
// dialog is the slot's, over the owner.
std::unique_ptr<TVchasnoSvc> CreateVchasnoSvc(QWidget *owner);

// The logged-in user's access token.
QString UserVchasnoToken();
// Whether the user has a token; otherwise tells where to enter one.
bool CheckVchasnoAccess();

// The e-mail picker over the contacts of the organisation in the projects
// database; trimmed texts, empty when nothing was chosen (the name and
// position of the current row come back even when cancelled).
void ShowPersonEmail(QWidget *owner, const QString &companyId, QString &name, QString &email, QString &dolgn);

class TfmVchasnoDocParams : public QDialog {
public:
    // lang: 0 Russian, 1 Ukrainian texts of the two tables.
    TfmVchasnoDocParams(QWidget *owner, int lang);

    void SetDocName(const QString &name);
    int Category() const;
    // 0 the sender signs first, 1 the counterparty.
    int SignOrder() const;
    QString DocNumber() const;
    QString DocName() const;
    QString AmountText() const;
    QString Okpo() const;
    QString Email() const;
    // The picked date; null when none was picked.
    QDate PickedDate() const { return FDate; }
    void SetPickedDate(const QDate &date);

    // The four checks of "Применить"; true when the dialog may close.
    bool CheckApply();

    int FLang = 0;
    QString FCompany;
    QString FOkpo;
    QString FCompanyId;

private:
    void ChooseCompany();
    void ChooseEmail();
    void ChooseDate();
    void Refuse(const QString &text, QWidget *page, QWidget *field);

    QDate FDate;
    QTabWidget *pcMain = nullptr;
    QWidget *tsTypes = nullptr;
    QWidget *tsRequisites = nullptr;
    QWidget *tsCompany = nullptr;
    QComboBox *cbCategory = nullptr;
    QComboBox *cbSignOrder = nullptr;
    QLineEdit *edNumber = nullptr;
    QLineEdit *edDate = nullptr;
    QLineEdit *edName = nullptr;
    QLineEdit *edAmount = nullptr;
    QLineEdit *edOkpo = nullptr;
    QLineEdit *edEmail = nullptr;
};

// The whole exchange for a file; quiet leaves out the final success
// message; lang as the dialog's.
void SendDocForSignVchasno(QWidget *owner, const QString &fileName, bool quiet, int lang);

// The main window's command: the user picks a file (a PDF by default) and
// it is sent as above; nothing without an access token.
void SendPickedDocForSignVchasno(QWidget *owner, int lang);
// The report window's send: the access is checked, then the report is
// exported by exportPdf and the PDF sent.
void SendReportForSignVchasno(QWidget *owner, const std::function<QString()> &exportPdf, int lang);
