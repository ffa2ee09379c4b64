/*
 * Shows a modal dialog with two name fields and stores them as a new kind of works or over an
 * existing one. AddVidRabDlg builds it on the database of dmData and runs it. The "Применить"
 * button leads to Apply, which accepts the dialog only once the database call has returned without
 * an exception. The id is shared state: it selects between adding and renaming, and after adding
 * it holds the new id that AddVidRabDlg passes back.
 */
#include "fmAddVidRabU.h"

#include "UConstStr.h"
#include "UVidRabBase.h"
#include "UdmData.h"
#include "Translation.h"
#include "fmQVMessageBoxU.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

constexpr int NameLength = 500;

// Asks about an empty name; true to go on.
bool ConfirmEmpty(const QString &which)
{
    // The sentence is translated while it still contains %s, so the translation key stays the same
    // for both languages; the language word is translated separately and put in afterwards.
    const QString text = Tr(QStringLiteral("Не введено наименование вида работ %s! ")).replace(QStringLiteral("%s"), Tr(which)) +
                         QStringLiteral("\r\n") +
                         Tr(QStringLiteral("( Нажмите \"ОК\", чтобы сохранить данные. ")) + QStringLiteral("\r\n") +
                         Tr(QStringLiteral(" Нажмите \"Отмена\", чтобы исправить введенные данные.)"));
    return QVMessageBox(text, Tr(QStringLiteral("Внимание!")), MB_OKCANCEL | MB_ICONWARNING) == IDOK;
}

} // namespace

TfmAddVidRab::TfmAddVidRab(QWidget *parent, TIBDatabase &db, int id)
    : QDialog(parent), FDb(db), FId(id), FRu(new QLineEdit(this)), FUa(new QLineEdit(this))
{
    setObjectName(QStringLiteral("fmAddVidRab"));
    setWindowTitle(id <= 0 ? Tr(QStringLiteral("Добавление наименования вида работ"))
                           : Tr(QStringLiteral("Редактирование наименования вида работ")));
    FRu->setObjectName(QStringLiteral("edNameRu"));
    FUa->setObjectName(QStringLiteral("edNameUa"));
    for (QLineEdit *edit : {FRu, FUa}) {
        edit->setMaxLength(NameLength);
        edit->installEventFilter(this);
    }
    // An exception from this read leaves the constructor, so no dialog opens with empty fields for
    // a kind that already has names.
    if (id > 0) {
        QString ru, ua;
        ReadVidRabNames(db, id, ru, ua);
        FRu->setText(ru);
        FUa->setText(ua);
    }
    auto *apply = new QPushButton(Tr(QStringLiteral("Применить")), this);
    apply->setObjectName(QStringLiteral("btApply"));
    // QDialog would otherwise let Enter press a button by itself, and Enter is used here to move
    // between the fields.
    apply->setAutoDefault(false);
    auto *cancel = new QPushButton(Tr(QStringLiteral("Отмена")), this);
    cancel->setObjectName(QStringLiteral("btCancel"));
    cancel->setAutoDefault(false);
    connect(apply, &QPushButton::clicked, this, [this] { Apply(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *form = new QVBoxLayout;
    form->addWidget(new QLabel(Tr(QStringLiteral("Наименование вида работ по-русски:")), this));
    form->addWidget(FRu);
    form->addWidget(new QLabel(Tr(QStringLiteral("Наименование вида работ по-украински:")), this));
    form->addWidget(FUa);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(apply);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(560, minimumSizeHint().height());
}

void TfmAddVidRab::Apply()
{
    // Trimming serves only the test: a name of spaces counts as empty, but the text is stored as
    // typed. An empty name is allowed once confirmed; a refusal puts the cursor in the field
    // concerned.
    if (FRu->text().trimmed().isEmpty() && !ConfirmEmpty(QStringLiteral("по-русски"))) {
        FRu->setFocus();
        return;
    }
    if (FUa->text().trimmed().isEmpty() && !ConfirmEmpty(QStringLiteral("по-украински"))) {
        FUa->setFocus();
        return;
    }
    try {
        // The id changes only when AddVidRab returns, so after a failed attempt it is still zero
        // or less and the next press tries to add again.
        if (FId <= 0)
            FId = AddVidRab(FDb, FRu->text(), FUa->text());
        else
            RenameVidRab(FDb, FId, FRu->text(), FUa->text());
    } catch (const std::exception &e) {
        // Nothing typed is lost: the dialog stays open with the message.
        QVMessageBox(QString::fromStdString(e.what()), ProgramName, MB_OK | MB_ICONERROR);
        return;
    }
    accept();
}

bool TfmAddVidRab::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter goes from the Russian field to the Ukrainian one and then to "Применить".
            // Returning true consumes the key, so the dialog never handles it.
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

int AddVidRabDlg(int &id, TProcentName &name)
{
    if (!dmData)
        throw std::runtime_error("no normative database");
    TfmAddVidRab dialog(nullptr, dmData->DB, id);
    if (dialog.exec() != QDialog::Accepted)
        return 2;
    // The caller's id and record are written only from here on; cancelling leaves both as they
    // were.
    id = dialog.Id();
    name.NameRU = dialog.EdRu()->text();
    name.NameShortRU.clear();
    return 1;
}
