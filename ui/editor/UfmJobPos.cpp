/*
 * Edits the two names of a position that belongs to the caller and is held by reference. The
 * constructor copies its values into the fields, and only actApplyExecute writes them back, once
 * both names have passed CheckName, so cancelling leaves the position as it was. Adding and
 * editing share RunJobPos and differ only in the caption.
 */
#include "UfmJobPos.h"

#include "Translation.h"
#include "UClassIspolBase.h"
#include "UEditorControls.h"
#include "fmQVMessageBoxU.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

constexpr int MaxNameLength = 255;

// Closing the window without applying counts as a cancel and also gives 2.
int RunJobPos(QWidget *owner, const char *caption, TIspolBase &item)
{
    TfmJobPos dialog(owner, Tr(QString::fromUtf8(caption)), item);
    dialog.exec();
    return dialog.Applied() ? 1 : 2;
}

} // namespace

TfmJobPos::TfmJobPos(QWidget *owner, const QString &caption, TIspolBase &item) : QDialog(owner), FItem(item)
{
    setObjectName(QStringLiteral("fmJobPos"));
    setWindowTitle(caption);
    auto *layout = new QVBoxLayout(this);
    auto edit = [&](const char *label, const char *name, const QString &text) {
        auto *l = new QLabel(Tr(QString::fromUtf8(label)), this);
        auto *e = new QLineEdit(text, this);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(MaxNameLength);
        // The filter lets the dialog take Enter before the line edit does.
        e->installEventFilter(this);
        l->setBuddy(e);
        layout->addWidget(l);
        layout->addWidget(e);
        return e;
    };
    edDolgnost = edit("Наименование должности исполнителя по-русски:", "edDolgnost", item.Dolgnost);
    edDolgnostUa = edit("Наименование должности исполнителя по-украински:", "edDolgnostUa", item.DolgnostUa);
    // The code is never shown; the hidden field only carries it from the position to
    // actApplyExecute.
    edCode = new QLineEdit(item.Code, this);
    edCode->setObjectName(QStringLiteral("edCode"));
    edCode->hide();
    const TApplyCancel buttons = AddApplyCancelRow(this, layout, [this] { actApplyExecute(); });
    // Without auto-default a button doesn't become the default one merely by getting the focus.
    buttons.Apply->setAutoDefault(false);
    buttons.Cancel->setAutoDefault(false);
    new QShortcut(QKeySequence(Qt::Key_F2), this, [this] { actApplyExecute(); });
    resize(520, sizeHint().height());
}

bool TfmJobPos::eventFilter(QObject *watched, QEvent *event)
{
    // Enter moves on to the next control.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool TfmJobPos::CheckName(QLineEdit *edit, const QString &language)
{
    if (!edit->text().isEmpty())
        return true;
    // The language is put in after the translation, so one translated sentence serves both names.
    const QString text = Tr(QStringLiteral("Не введено наименование должности исполнителя %s! ")).replace(
                             QStringLiteral("%s"), Tr(language)) +
                         QStringLiteral("\r\n") + Tr(QStringLiteral("( Нажмите \"ОК\", чтобы сохранить данные. ")) +
                         QStringLiteral("\r\n") +
                         Tr(QStringLiteral(" Нажмите \"Отмена\", чтобы исправить введенные данные.)"));
    if (QVMessageBox(text, Tr(QStringLiteral("Внимание!")), MB_OKCANCEL | MB_ICONINFORMATION) == IDOK)
        return true;
    edit->setFocus();
    return false;
}

void TfmJobPos::actApplyExecute()
{
    // The Ukrainian name is checked only after the Russian one has passed. With both empty, OK on
    // the first question brings up the second, while Cancel on the first returns straight to the
    // Russian field.
    if (!CheckName(edDolgnost, QStringLiteral("по-русски")) || !CheckName(edDolgnostUa, QStringLiteral("по-украински")))
        return;
    FItem.Dolgnost = edDolgnost->text();
    FItem.DolgnostUa = edDolgnostUa->text();
    FItem.Code = edCode->text().trimmed();
    FApplied = true;
    accept();
}

int AddJobPosDlg(QWidget *owner, TIspolBase &item) { return RunJobPos(owner, "Добавление должности исполнителя", item); }

int EditJobPosDlg(QWidget *owner, TIspolBase &item)
{
    return RunJobPos(owner, "Редактирование должности исполнителя", item);
}
