/*
 * Collects the details needed to sign a document with a counterparty, uploads the file to the
 * e-document service and, when the counterparty signs first, sends it on. The entry points check
 * the access token, obtain a file and hand it to SendDocForSignVchasno, which runs the modal
 * dialog and turns its answers into upload parameters. The dialog closes with acceptance only
 * after CheckApply passes, so the sending code reads its fields without checking them again.
 * Pickers and desktop actions go through one shared set of replaceable callbacks, looked up at the
 * moment of use.
 */
#include "UfmVchasnoDocParams.h"

#include "Calculator.h"
#include "RegionalSettings.h"
#include "Translation.h"
#include "UClassUserParams.h"
#include "UConstStr.h"
#include "UVchasnoSvc.h"
#include "UVchasnoTables.h"
#include "UfmSelectDate.h"
#include "UfmSelectPersonEmail.h"
#include "Util.h"
#include "fmQVMessageBoxU.h"

#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Translates the program's "Name|*.ext" filter into Qt's form: "PDF|*.pdf" is cut at the bar and
// becomes "PDF (*.pdf)". A cancelled dialog gives an empty string, which callers must treat as no
// choice.
QString VchasnoDefaultSaveFileName(QWidget *owner, const QString &, const QString &proposed, const QString &filter)
{
    const QString pattern = filter.section(QLatin1Char('|'), 1, 1);
    const QString qtFilter = filter.section(QLatin1Char('|'), 0, 0) + QStringLiteral(" (") + pattern + QLatin1Char(')');
    return QFileDialog::getSaveFileName(owner, QString(), proposed, qtFilter);
}

// A read-only field with a button that chooses its value.
QLineEdit *VchasnoPickField(QWidget *page, const char *name, const char *buttonName, QToolButton *&button,
                            QHBoxLayout *&row)
{
    // The field and button belong to the page, but the row layout has no parent yet. The caller
    // has to add it to the page's form, which then takes it over.
    auto *field = new QLineEdit(page);
    field->setObjectName(QString::fromLatin1(name));
    field->setReadOnly(true);
    button = new QToolButton(page);
    button->setObjectName(QString::fromLatin1(buttonName));
    button->setText(QStringLiteral("..."));
    row = new QHBoxLayout;
    row->addWidget(field, 1);
    row->addWidget(button);
    return field;
}

} // namespace

// The defaults are bound once, on the first call, and the same object is returned by reference
// afterwards, so an assignment to a slot replaces the default for later callers. SelectOrgan gets
// no default here and stays empty until somebody binds it.
TVchasnoSlots &VchasnoSlots()
{
    static TVchasnoSlots bound = [] {
        TVchasnoSlots s;
        s.PersonEmail = ShowPersonEmail;
        s.OpenFile = [](const QString &path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
        s.OpenUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
        s.AskSaveFileName = VchasnoDefaultSaveFileName;
        return s;
    }();
    return bound;
}

// The save callback keeps the bare owner pointer, so the owner must outlive the client. The slot
// is read at each request and not copied here, so a slot bound after the client was created still
// takes effect. An empty slot counts as a cancelled dialog.
std::unique_ptr<TVchasnoSvc> CreateVchasnoSvc(QWidget *owner)
{
    auto svc = std::make_unique<TVchasnoSvc>();
    svc->Message = [](const QString &text, TVchasnoIcon icon) {
        QVMessageBox(text, ProgramName, icon == TVchasnoIcon::Error ? MB_ICONERROR : MB_ICONINFORMATION);
    };
    svc->AskSaveFileName = [owner](const QString &folder, const QString &proposed, const QString &filter) {
        const auto &ask = VchasnoSlots().AskSaveFileName;
        return ask ? ask(owner, folder, proposed, filter) : QString();
    };
    return svc;
}

// A user without a parameters object yields an empty token. Trimming makes a token of blanks count
// as none in CheckVchasnoAccess.
QString UserVchasnoToken() { return CurUser().ps ? CurUser().ps->VchasnoToken.trimmed() : QString(); }

bool CheckVchasnoAccess()
{
    if (!UserVchasnoToken().isEmpty())
        return true;
    QVMessageBox(Tr(QStringLiteral("Для настройки доступа к сервису \"Вчасно\" выберите меню \"Сервис\" - "
                                   "\"Настройки\", перейдите на вкладку \"Документооборот\"")),
                 ProgramName, MB_ICONINFORMATION);
    return false;
}

// The three results are cleared first, so leaving early for lack of contacts cannot hand back the
// caller's old values. ChooseEmail relies on an empty e-mail to mean that nothing was picked.
void ShowPersonEmail(QWidget *owner, const QString &companyId, QString &name, QString &email, QString &dolgn)
{
    name.clear();
    email.clear();
    dolgn.clear();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::vector<TPersonEmailRow> rows = LoadPersonEmailRows(companyId);
    // The wait cursor goes before a message or the picker opens, otherwise it would stay over a
    // window that expects input.
    QApplication::restoreOverrideCursor();
    if (rows.empty()) {
        QVMessageBox(Tr(QStringLiteral("Контакты отсутствуют")), ProgramName, MB_ICONINFORMATION);
        return;
    }
    TfmSelectPersonEmail picker(owner, companyId, std::move(rows));
    const bool chosen = picker.exec() == QDialog::Accepted;
    // The current row is read whether or not the picker was accepted, but only acceptance lets its
    // e-mail through.
    const TPersonEmailRow current = picker.Current();
    if (chosen)
        email = current.Email.trimmed();
    name = current.Fio.trimmed();
    dolgn = current.Dolgn.trimmed();
}

// ---------------------------------------------------------------------------
// The parameters dialog.

TfmVchasnoDocParams::TfmVchasnoDocParams(QWidget *owner, int lang) : QDialog(owner), FLang(lang)
{
    setObjectName(QStringLiteral("fmVchasnoDocParams"));
    setWindowTitle(Tr(QStringLiteral("Параметры отправки документа на \"Вчасно\"")));
    resize(520, 300);
    pcMain = new QTabWidget(this);
    pcMain->setObjectName(QStringLiteral("pcMain"));

    tsTypes = new QWidget(pcMain);
    tsTypes->setObjectName(QStringLiteral("tsTypes"));
    cbCategory = new QComboBox(tsTypes);
    cbCategory->setObjectName(QStringLiteral("cbCategory"));
    // Items are added in table order because Category() returns the bare index, which is sent as
    // the document's category. Reordering the table or sorting the box would change what is sent.
    for (const TVchasnoNamedCode &row : CategoryDocAr)
        cbCategory->addItem(VchasnoCodeText(row, FLang));
    cbSignOrder = new QComboBox(tsTypes);
    cbSignOrder->setObjectName(QStringLiteral("cbSignOrder"));
    // The position matters here too: SendDocForSignVchasno takes index 1 as the counterparty
    // signing first and other values as the sender signing first.
    for (const TVchasnoNamedCode &row : SignOrderAr)
        cbSignOrder->addItem(VchasnoCodeText(row, FLang));
    auto *types = new QFormLayout(tsTypes);
    types->addRow(Tr(QStringLiteral("Тип документов")), cbCategory);
    types->addRow(Tr(QStringLiteral("Порядок подписания документов")), cbSignOrder);
    pcMain->addTab(tsTypes, Tr(QStringLiteral("Типы документов")));

    tsRequisites = new QWidget(pcMain);
    tsRequisites->setObjectName(QStringLiteral("tsRequisites"));
    edNumber = new QLineEdit(tsRequisites);
    edNumber->setObjectName(QStringLiteral("edNumber"));
    QToolButton *btDate = nullptr;
    QHBoxLayout *dateRow = nullptr;
    edDate = VchasnoPickField(tsRequisites, "edDate", "btDate", btDate, dateRow);
    edName = new QLineEdit(tsRequisites);
    edName->setObjectName(QStringLiteral("edName"));
    edAmount = new QLineEdit(tsRequisites);
    edAmount->setObjectName(QStringLiteral("edAmount"));
    auto *requisites = new QFormLayout(tsRequisites);
    requisites->addRow(Tr(QStringLiteral("№ документа")), edNumber);
    requisites->addRow(Tr(QStringLiteral("Дата документа")), dateRow);
    requisites->addRow(Tr(QStringLiteral("Название документа")), edName);
    requisites->addRow(Tr(QStringLiteral("Сумма, грн.")), edAmount);
    pcMain->addTab(tsRequisites, Tr(QStringLiteral("Общие реквизиты")));

    tsCompany = new QWidget(pcMain);
    tsCompany->setObjectName(QStringLiteral("tsCompany"));
    QToolButton *btOkpo = nullptr;
    QToolButton *btEmail = nullptr;
    QHBoxLayout *okpoRow = nullptr;
    QHBoxLayout *emailRow = nullptr;
    edOkpo = VchasnoPickField(tsCompany, "edOkpo", "btOkpo", btOkpo, okpoRow);
    edEmail = VchasnoPickField(tsCompany, "edEmail", "btEmail", btEmail, emailRow);
    auto *company = new QFormLayout(tsCompany);
    company->addRow(Tr(QStringLiteral("ЕГРПОУ")), okpoRow);
    company->addRow(QStringLiteral("Email"), emailRow);
    pcMain->addTab(tsCompany, Tr(QStringLiteral("Контрагент")));

    auto *btApply = new QPushButton(Tr(QStringLiteral("Применить")), this);
    btApply->setObjectName(QStringLiteral("btApply"));
    btApply->setDefault(true);
    auto *btCancel = new QPushButton(Tr(QStringLiteral("Отмена")), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btApply);
    buttons->addWidget(btCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pcMain, 1);
    layout->addLayout(buttons);

    // The button is not tied to accept() directly: a failed check has to leave the dialog open
    // with the entered values intact.
    connect(btApply, &QPushButton::clicked, this, [this] {
        if (CheckApply())
            accept();
    });
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btOkpo, &QToolButton::clicked, this, [this] { ChooseCompany(); });
    connect(btEmail, &QToolButton::clicked, this, [this] { ChooseEmail(); });
    connect(btDate, &QToolButton::clicked, this, [this] { ChooseDate(); });
    // On arrival at the requisites page the name loses its selection and the cursor goes to the
    // start, so a long name shows its beginning and typing does not overwrite it whole.
    connect(pcMain, &QTabWidget::currentChanged, this, [this](int) {
        if (pcMain->currentWidget() == tsRequisites) {
            edName->deselect();
            edName->setCursorPosition(0);
        }
    });
    pcMain->setCurrentWidget(tsTypes);
}

void TfmVchasnoDocParams::SetDocName(const QString &name) { edName->setText(name); }
int TfmVchasnoDocParams::Category() const { return cbCategory->currentIndex(); }
int TfmVchasnoDocParams::SignOrder() const { return cbSignOrder->currentIndex(); }
QString TfmVchasnoDocParams::DocNumber() const { return edNumber->text(); }
QString TfmVchasnoDocParams::DocName() const { return edName->text(); }
QString TfmVchasnoDocParams::AmountText() const { return edAmount->text(); }
QString TfmVchasnoDocParams::Okpo() const { return edOkpo->text(); }
QString TfmVchasnoDocParams::Email() const { return edEmail->text(); }

// Keeps the date and its displayed text in step. Callers read FDate through PickedDate and never
// parse the text, and an invalid date empties the field.
void TfmVchasnoDocParams::SetPickedDate(const QDate &date)
{
    FDate = date;
    edDate->setText(date.isValid() ? GetQVGDateTimeStringLong(2, date) : QString());
}

// The page is switched before the focus is set, since a field on a hidden tab cannot take the
// keyboard.
void TfmVchasnoDocParams::Refuse(const QString &text, QWidget *page, QWidget *field)
{
    QVMessageBox(text, ProgramName, MB_ICONWARNING);
    pcMain->setCurrentWidget(page);
    field->setFocus();
}

// The checks run in a fixed order and stop at the first failure, so the user gets one message at a
// time and lands on the field concerned.
bool TfmVchasnoDocParams::CheckApply()
{
    // Tests the stored trimmed code and not the field's text, so a chosen organisation whose code
    // is only blanks is refused as well.
    if (FOkpo.isEmpty()) {
        Refuse(Tr(QStringLiteral("Не указан ЕДРПОУ контрагента")), tsCompany, edOkpo);
        return false;
    }
    if (edEmail->text().trimmed().isEmpty()) {
        Refuse(Tr(QStringLiteral("Не указан Email контрагента")), tsCompany, edEmail);
        return false;
    }
    if (edName->text().trimmed().isEmpty()) {
        Refuse(Tr(QStringLiteral("Не указано название документа")), tsRequisites, edName);
        return false;
    }
    // The amount is optional; typed, it must be a number or an expression.
    if (!edAmount->text().trimmed().isEmpty()) {
        double value = 0;
        // GetFloatStr reports failure through its returned text, and an empty text means that
        // value holds the result.
        const QString error = GetFloatStr(edAmount->text(), value);
        if (!error.isEmpty()) {
            Refuse(error, tsRequisites, edAmount);
            return false;
        }
        // The field is rewritten with the computed value to two decimals, so an entry of 10+2.5 is
        // left as the number 12.5 in that format. The sender converts this text again and thus
        // gets a plain number.
        edAmount->setText(FormatFloat(QStringLiteral("#0.00"), value));
    }
    return true;
}

void TfmVchasnoDocParams::ChooseCompany()
{
    const auto &select = VchasnoSlots().SelectOrgan;
    if (!select)
        return;
    // The picker works on copies, so cancelling leaves the dialog's organisation as it was. The
    // current values go in to let the picker start from them.
    QString name = FCompany;
    QString okpo = FOkpo;
    QString id = FCompanyId;
    QString email;
    if (!select(this, name, okpo, id, email))
        return;
    edOkpo->setText(okpo);
    // Another organisation brings its own address; the same one keeps the
    // address picked among its contacts.
    if (id != FCompanyId)
        edEmail->setText(email.trimmed());
    // These are stored after the id comparison above, which needs the previous FCompanyId to tell
    // whether the organisation changed.
    FCompany = name;
    FOkpo = okpo.trimmed();
    FCompanyId = id;
}

void TfmVchasnoDocParams::ChooseEmail()
{
    // Contacts are looked up by organisation id, so the organisation has to be chosen first.
    if (FCompanyId.isEmpty()) {
        QVMessageBox(Tr(QStringLiteral("Укажите ЕГРПОУ")), ProgramName, MB_ICONWARNING);
        return;
    }
    QString name, email, dolgn;
    if (const auto &pick = VchasnoSlots().PersonEmail)
        pick(this, FCompanyId, name, email, dolgn);
    // An empty result means a cancelled picker or no address, and the address already in the field
    // is then kept.
    if (!email.isEmpty())
        edEmail->setText(email);
}

void TfmVchasnoDocParams::ChooseDate()
{
    // Starts from the picked date, or today when there is none. The picker is given the screen
    // position of the field's lower left corner, and the date changes only if it returns true.
    QDate date = FDate.isValid() ? FDate : QDate::currentDate();
    const QPoint below = edDate->mapToGlobal(QPoint(0, edDate->height()));
    if (QVGSelectDate2(date, this, below.x(), below.y(), false))
        SetPickedDate(date);
}

// ---------------------------------------------------------------------------
// The exchange.

void SendDocForSignVchasno(QWidget *owner, const QString &fileName, bool quiet, int lang)
{
    // Runs the whole exchange in order: dialog, parameters, upload, optional send, status request,
    // messages. Cancelling the dialog ends it before a client is created.
    TfmVchasnoDocParams dialog(owner, lang);
    QString name = QFileInfo(fileName).fileName();
    const QString suffix = QFileInfo(fileName).suffix();
    if (!suffix.isEmpty()) {
        // Proposes the file name without its extension as the title: for "report.pdf" the suffix
        // is "pdf", the match is at 6, and 3 + 1 characters are removed, leaving "report".
        const qsizetype at = name.indexOf(QLatin1Char('.') + suffix, 0, Qt::CaseInsensitive);
        if (at >= 0)
            name.remove(at, suffix.size() + 1);
    }
    dialog.SetDocName(name);
    if (dialog.exec() != QDialog::Accepted)
        return;

    TLoadVchasnoDocParams params;
    params.recipient_edrpou = dialog.Okpo().trimmed();
    params.category = dialog.Category();
    params.doc_number = dialog.DocNumber().trimmed();
    // The date is optional in the dialog, and without a picked one today's date is sent.
    params.date_document = dialog.PickedDate().isValid() ? dialog.PickedDate() : QDate::currentDate();
    params.recipient_emails = QStringList{dialog.Email().trimmed()};
    const bool recipientFirst = dialog.SignOrder() == 1;
    params.first_sign_by = recipientFirst ? QStringLiteral("recipient") : QStringLiteral("owner");
    params.doc_title = dialog.DocName().trimmed();
    // The amount is passed on in hundredths: 12.50 becomes 1250. An empty field gives 0.
    params.amount = dialog.AmountText().trimmed().isEmpty() ? 0 : ConvertFloatStr(dialog.AmountText()) * 100;

    const std::unique_ptr<TVchasnoSvc> svc = CreateVchasnoSvc(owner);
    svc->SetToken(UserVchasnoToken());
    bool msgShown = false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The upload counts as successful only if it also left a parsed document, which is what makes
    // front() below valid. msgShown tells whether the client has already shown a message, so that
    // no second one follows.
    const bool loaded = svc->LoadDocToSvc(fileName, params, msgShown) && !svc->ParsedDocs().empty();
    QString result;
    if (loaded) {
        const QString id = svc->ParsedDocs().front()->id;
        // When the sender signs first, nothing goes to the counterparty yet: the document stays
        // uploaded and the message says it is ready for signing and sending.
        if (!recipientFirst) {
            result = QStringLiteral("Документ готов для подписи и отправки контрагенту");
        } else if (svc->DoSendDocForSign(id, params.recipient_edrpou, msgShown, params.recipient_emails)) {
            result = QStringLiteral("Документ отправлен на подпись контрагенту");
        }
        svc->GetDocStatus({id});
    }
    QApplication::restoreOverrideCursor();
    // The quiet flag silences only this success message. The upload error below is shown
    // regardless, unless the client has already reported something.
    if (!quiet && !msgShown && !result.isEmpty())
        QVMessageBox(Tr(result), ProgramName, MB_ICONINFORMATION);
    if (!loaded && !msgShown)
        QVMessageBox(Tr(QStringLiteral("Ошибка при загрузке документа в систему \"Вчасно\"")), ProgramName,
                     MB_ICONINFORMATION);
}

void SendPickedDocForSignVchasno(QWidget *owner, int lang)
{
    // The token is checked before the file dialog, so a user without one is not asked to pick a
    // file that cannot be sent.
    if (!CheckVchasnoAccess())
        return;
    const QString file = QFileDialog::getOpenFileName(
        owner, Tr(QStringLiteral("Документ для отправки на подпись")), CurUser().FolderExport,
        Tr(QStringLiteral("Документы PDF")) + QStringLiteral(" (*.pdf);;") + Tr(QStringLiteral("Все файлы")) +
            QStringLiteral(" (*)"));
    if (!file.isEmpty())
        SendDocForSignVchasno(owner, file, false, lang);
}

void SendReportForSignVchasno(QWidget *owner, const std::function<QString()> &exportPdf, int lang)
{
    // Checked before exportPdf is called, so no export is made for a user without a token. An
    // empty path from exportPdf means there is nothing to send and ends the command silently.
    // exportPdf must hold a callable.
    if (!CheckVchasnoAccess())
        return;
    const QString file = exportPdf();
    if (!file.isEmpty())
        SendDocForSignVchasno(owner, file, false, lang);
}
