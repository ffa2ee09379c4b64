/*
 * The dialog that enters or edits a domain: name, server, port and database path. Edit handlers
 * clean the text as it is typed, and the getters normalise it again when it is read. accept() does
 * the real work: it refuses a bad name, a duplicate or a network share path, then either checks
 * the existing database by connecting to it or offers to create a missing local file. A failed
 * step returns without QDialog::accept(), so the window stays open with the input kept.
 */
#include "UfmAddPrg.h"

#include "IBDatabase.h"
#include "Translation.h"
#include "UAdminDialogs.h"
#include "UAdminGlobals.h"
#include "UAdminHelpers.h"
#include "UDomains.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

TfmAddPrg::TfmAddPrg(TIBDatabase &usersDb, int kind, bool editing, QWidget *owner)
    : QDialog(owner), FUsersDb(usersDb), FKind(kind), FEditing(editing)
{
    setObjectName(QStringLiteral("fmAddPrg"));
    setWindowTitle(Tr(QStringLiteral("Домен")));
    resize(520, 180);
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    edRM = new QLineEdit(this);
    edRM->setObjectName(QStringLiteral("edRM"));
    // textEdited fires for the user's edits and not for setText, so writing the masked text back
    // does not call this handler again. setText moves the cursor to the end, hence the saved
    // position; without it, typing in the middle of a name would jump.
    connect(edRM, &QLineEdit::textEdited, this, [this](const QString &text) {
        QString masked;
        for (const QChar ch : text)
            masked += MaskFileNameChar(ch, QLatin1Char('_'));
        masked = masked.toUpper();
        if (masked != text) {
            const int cursor = edRM->cursorPosition();
            edRM->setText(masked);
            edRM->setCursorPosition(cursor);
        }
    });
    form->addRow(Tr(QStringLiteral("Домен:")), edRM);
    edServer = new QLineEdit(this);
    edServer->setObjectName(QStringLiteral("edServer"));
    // A comma typed from a numeric keypad becomes a dot at once: "10,0" turns into "10.0". One
    // character replaces one, so the saved cursor position stays right.
    connect(edServer, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (text.contains(QLatin1Char(','))) {
            const int cursor = edServer->cursorPosition();
            edServer->setText(QString(text).replace(QLatin1Char(','), QLatin1Char('.')));
            edServer->setCursorPosition(cursor);
        }
    });
    connect(edServer, &QLineEdit::editingFinished, this,
            [this] { edServer->setText(NormalizeServerAddress(edServer->text())); });
    form->addRow(Tr(QStringLiteral("Сервер IP:")), edServer);
    edPort = new QLineEdit(this);
    edPort->setObjectName(QStringLiteral("edPort"));
    edPort->setMaxLength(5);
    edPort->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), edPort));
    form->addRow(Tr(QStringLiteral("Порт Firebird:")), edPort);
    auto *pathRow = new QHBoxLayout;
    edPrgPath = new QLineEdit(this);
    edPrgPath->setObjectName(QStringLiteral("edPrgPath"));
    pathRow->addWidget(edPrgPath);
    auto *browse = new QToolButton(this);
    browse->setObjectName(QStringLiteral("btPath"));
    browse->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    browse->setToolTip(Tr(QStringLiteral("Путь к файлу базы проектов")));
    pathRow->addWidget(browse);
    form->addRow(Tr(QStringLiteral("Путь к базе данных на сервере:")), pathRow);
    layout->addLayout(form);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *ok = new QPushButton(Tr(QStringLiteral("Применить")), this);
    ok->setObjectName(QStringLiteral("btOk"));
    auto *cancel = new QPushButton(Tr(QStringLiteral("Отмена")), this);
    cancel->setObjectName(QStringLiteral("btCancel"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &TfmAddPrg::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Whitespace alone does not count as a path. The direct call below sets the first state, since
    // textChanged has not fired yet for the empty field.
    const auto enableOk = [this, ok] { ok->setEnabled(!edPrgPath->text().trimmed().isEmpty()); };
    connect(edPrgPath, &QLineEdit::textChanged, this, enableOk);
    enableOk();

    // A replaceable slot: the browse button calls whatever is stored here and takes an empty
    // result as a cancelled choice, leaving the path as it was.
    ChooseFile = [this] {
        const TDomainFileKind k = DomainFileKind(FKind, AdminGlobals());
        QFileDialog dialog(this, k.Title, k.Folder, k.Filter);
        dialog.setDefaultSuffix(k.Extension);
        dialog.selectFile(TranslitFileName(edRM->text()).toLower().trimmed());
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                       : QString();
    };
    connect(browse, &QToolButton::clicked, this, [this] {
        const QString file = ChooseFile ? ChooseFile() : QString();
        if (!file.isEmpty())
            edPrgPath->setText(file);
    });
}

// setText does not emit textEdited, so the typing masks leave these values alone. It does emit
// textChanged, so a non-empty path enables the OK button.
void TfmAddPrg::SetValues(const QString &name, const QString &path, const QString &server, const QString &port)
{
    edRM->setText(name.trimmed());
    edPrgPath->setText(path.trimmed());
    edServer->setText(server.trimmed());
    edPort->setText(port.trimmed());
}

QString TfmAddPrg::Name() const { return ReplaceQuotes(edRM->text()).trimmed(); }
QString TfmAddPrg::Path() const { return ReplaceQuotes(edPrgPath->text()).trimmed(); }
QString TfmAddPrg::Server() const { return NormalizeServerAddress(ReplaceQuotes(edServer->text())); }
QString TfmAddPrg::Port() const { return ReplaceQuotes(edPort->text()).trimmed(); }

// The order matters: the address is settled first, because it decides whether the port is kept and
// the path completed, and the later checks use those final values.
void TfmAddPrg::accept()
{
    const TAdminGlobals &g = AdminGlobals();
    const QString name = Name();
    QString path = Path();
    const QString address = Server();
    QString port = Port();
    edServer->setText(address);
    // Without an address the port has no meaning and is dropped, and the path is completed by the
    // domain's kind. The fields are updated too, so they show what is actually checked.
    if (address.isEmpty()) {
        port.clear();
        edPort->clear();
        path = CompleteFilePath(path, FKind, g);
        edPrgPath->setText(path);
    }
    const QString serverText = port.isEmpty() ? address + QLatin1Char('/') : address + QLatin1Char('/') + port;
    if (name.isEmpty()) {
        AdminMessage(Tr(QStringLiteral("Ошибка! Имя домена указано неверно.")), amIconError);
        return;
    }
    try {
        // Only a new domain is tested for a duplicate. A database error in the test is shown and
        // keeps the dialog open.
        if (!FEditing && IsDomainRegistered(FUsersDb, path, name, serverText, FNameExists)) {
            AdminMessage(Tr(QStringLiteral("База данных")) + QLatin1Char('\n') + path + QLatin1Char('\n')
                             + Tr(QStringLiteral("уже зарегистрирована на сервере.")),
                         amIconError);
            return;
        }
    } catch (const EIBError &e) {
        AdminMessage(e.Message(), amIconError);
        return;
    }
    if (IsNetworkSharePath(path)) {
        AdminMessage(Tr(QStringLiteral("Файл базы данных должен находиться на локальном диске.")), amIconError);
        return;
    }
    // The IsServiceAddress slot may be unset; then only an empty address counts as local.
    const bool local = address.isEmpty() || (IsServiceAddress && IsServiceAddress(address));
    const TDomainFileKind k = DomainFileKind(FKind, g);
    // A file on another server cannot be looked up from this machine, so a remote path goes
    // straight to the connection check, which also looks for the marker table of the kind. A local
    // path takes this branch only if the file exists, and is never created over.
    if (!local || QFileInfo::exists(path)) {
        QString error;
        const QString connection = DomainConnection(address, port, path, g);
        if (!CheckDatabaseVersion(connection, {g.DbUser, g.DbPassword}, k.MarkerTable, error)) {
            AdminMessage(error, amIconError);
            return;
        }
        QDialog::accept();
        return;
    }
    // Reached only for a local file that does not exist; any answer but yes returns to the dialog.
    if (AdminMessage(path + QLatin1Char('\n') + Tr(QStringLiteral("Указанный файл не найден!")) + QLatin1Char('\n')
                         + k.CreateQuestion,
                     amYesNo | amIconWarning)
        != amResultYes)
        return;
    QString error;
    // Creation from the template takes no error argument, so for kinds other than 1 and 2 the
    // message below has just its first line.
    const bool created = FKind == 1 || FKind == 2 ? CreateNormativeBaseFile(FUsersDb, path, FKind, g, error)
                                                  : CreateFromTemplate(path, FKind, g);
    if (!created) {
        AdminMessage(Tr(QStringLiteral("Ошибка создания файла.")) + (error.isEmpty() ? QString() : QLatin1Char('\n') + error),
                     amIconError);
        return;
    }
    QDialog::accept();
}
