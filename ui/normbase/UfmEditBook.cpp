/*
 * Edits the code, two names and attached document of one book and writes them as a single insert
 * or update. The constructor fixes the mode, and Build makes the widgets both modes share. The
 * document box holds nothing, a file path or the marker from Filled, and that text decides what
 * SetBook writes. OK runs SetBook, which checks the input, reads the file, and only then touches
 * the database through the caller's statement.
 */
#include "UfmEditBook.h"

#include "IBSQL.h"
#include "Translation.h"
#include "UClassObosnovVEZ.h"
#include "ULoadTechPart.h"
#include "UdmData.h"
#include "fmQVMessageBoxU.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>

#include <stdexcept>

namespace {

// Stands in the document box in place of a path when the document is already in the database. Code
// compares the box text with it, so both sides have to use this function.
QString Filled() { return QStringLiteral("<заполнено>"); }

} // namespace

TfmEditBook::TfmEditBook(QWidget *owner, TIBSQL &query) : QDialog(owner), FQuery(query), FActionType(tyAdd)
{
    Build();
    setWindowTitle(Tr(QStringLiteral("Новый сборник")));
    ShowTchState(false);
    edObosnov->setFocus();
}

TfmEditBook::TfmEditBook(QWidget *owner, TIBSQL &query, const TBookInfo &info)
    : QDialog(owner), FQuery(query), FActionType(tyEdit), FInfo(info)
{
    Build();
    setWindowTitle(Tr(QStringLiteral("Редактирование сборника")));
    // The short form is for display only: in edit mode SetBook takes the code from FInfo and does
    // not read this box.
    edObosnov->setText(fn_GetBasis(TObosnovVEZ::GetBook(TObosnovVEZ::MakeFullObosnov(info.Obosnov))));
    edObosnov->setReadOnly(true);
    edNameRu->setText(info.NameRu);
    edNameUa->setText(info.NameUa);
    if (info.Tch == 1)
        edTch->setText(Filled());
    ShowTchState(info.Tch == 1);
    edNameRu->setFocus();
}

void TfmEditBook::Build()
{
    setObjectName(QStringLiteral("fmEditBook"));
    setModal(true);
    edObosnov = new QLineEdit(this);
    edObosnov->setObjectName(QStringLiteral("edObosnov"));
    edObosnov->setMaxLength(4);
    edNameRu = new QLineEdit(this);
    edNameRu->setObjectName(QStringLiteral("edNameRu"));
    edNameRu->setMinimumWidth(360);
    edNameUa = new QLineEdit(this);
    edNameUa->setObjectName(QStringLiteral("edNameUa"));
    edTch = new QLineEdit(this);
    edTch->setObjectName(QStringLiteral("edTch"));
    btnTch = new QToolButton(this);
    btnTch->setObjectName(QStringLiteral("btnTch"));
    btnTch->setText(QStringLiteral("..."));
    btnView = new QToolButton(this);
    btnView->setObjectName(QStringLiteral("btnView"));
    btnView->setText(QStringLiteral("?"));
    btnView->setToolTip(Tr(QStringLiteral("Просмотр")));
    connect(btnTch, &QToolButton::clicked, this, [this] { TchButtonClick(); });
    connect(btnView, &QToolButton::clicked, this, [this] { ViewClick(); });
    auto *tchRow = new QHBoxLayout;
    tchRow->addWidget(edTch, 1);
    tchRow->addWidget(btnTch);
    tchRow->addWidget(btnView);
    auto *form = new QFormLayout;
    form->addRow(Tr(QStringLiteral("Обоснование")), edObosnov);
    form->addRow(Tr(QStringLiteral("Наименование (рус.)")), edNameRu);
    form->addRow(Tr(QStringLiteral("Наименование (укр.)")), edNameUa);
    form->addRow(Tr(QStringLiteral("Техническая часть")), tchRow);
    AddOkCancel(*this, form, [this] { OkClick(); });
}

// With a document in the box the main button clears it and the view button
// is shown; otherwise the main button browses for one.
void TfmEditBook::ShowTchState(bool filled)
{
    btnTch->setToolTip(Tr(filled ? QStringLiteral("Очистить") : QStringLiteral("Редактирование")));
    btnView->setVisible(filled);
    // The state is kept as a property of the box itself, and TchButtonClick reads it to choose
    // between clearing and browsing. Setting it here keeps it in step with the tooltip and the
    // view button.
    edTch->setProperty("filled", filled);
}

void TfmEditBook::TchButtonClick()
{
    if (edTch->property("filled").toBool()) {
        edTch->clear();
        // Records that the stored document was given up, so TchBoxHoldsStored answers false from
        // now on, whatever text the box gets later.
        FTchChanged = true;
        ShowTchState(false);
        return;
    }
    const QString file = QFileDialog::getOpenFileName(
        this, windowTitle(), QString(),
        Tr(QStringLiteral("Документы Word (*.doc *.docx)")) + QStringLiteral(";;") +
            Tr(QStringLiteral("Документы PDF (*.pdf)")));
    if (file.isEmpty())
        return;
    edTch->setText(file);
    ShowTchState(true);
}

bool TfmEditBook::TchBoxHoldsStored() const
{
    return edTch->text() == Filled() && FActionType == tyEdit && FInfo.Tch == 1 && !FTchChanged;
}

void TfmEditBook::ViewClick()
{
    if (TchBoxHoldsStored()) {
        QString error;
        // A false result with an empty error text stays silent; a message appears only when there
        // is something to say.
        if (!LoadTechPart(TObosnovVEZ::MakeFullObosnov(FInfo.Obosnov), error) && !error.isEmpty())
            QVMessageBox(error, windowTitle(), MB_OK | MB_ICONERROR);
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(edTch->text())))
        QVMessageBox(Tr(QStringLiteral("При попытке открыть файл произошла ошибка")), windowTitle(),
                     MB_OK | MB_ICONERROR);
}

void TfmEditBook::OkClick()
{
    WriteAndClose(*this, [this] { return SetBook(); });
}

bool TfmEditBook::Refuse(const QString &text, bool error)
{
    return RefuseWrite(*this, text, error);
}

bool TfmEditBook::SetBook()
{
    const QString typed = FActionType == tyEdit ? FInfo.Obosnov.trimmed() : edObosnov->text().trimmed();
    // The code is required, but one of the two names is enough.
    if (typed.isEmpty() || (edNameRu->text().trimmed().isEmpty() && edNameUa->text().trimmed().isEmpty()))
        return Refuse(QStringLiteral("Укажите обоснование и наименование"), false);
    const QString tchBox = edTch->text();
    const bool stored = tchBox == Filled();
    // An empty box means no document and the marker is not a path, so neither is looked up on
    // disk.
    if (!tchBox.isEmpty() && !stored && !QFileInfo(tchBox).isFile())
        return Refuse(QStringLiteral("Файл технической части указан некорректно"), true);
    const QString full = TObosnovVEZ::MakeFullObosnov(typed);
    const QString code = TObosnovVEZ::GetBook(full);

    // The packed document and its extension, or nothing for an empty box.
    QByteArray packed;
    QString extension;
    // The file is read before the statement is touched, so an unreadable file is refused while the
    // row is still as it was.
    if (!tchBox.isEmpty() && !stored) {
        QFile file(tchBox);
        if (!file.open(QIODevice::ReadOnly))
            return Refuse(QStringLiteral("Файл технической части указан некорректно"), true);
        packed = PackBookTechPart(file.readAll());
        const QString suffix = QFileInfo(tchBox).suffix();
        // "part.docx" gives ".docx"; a name without a suffix gives an empty extension.
        extension = suffix.isEmpty() ? QString() : QStringLiteral(".") + suffix;
    }
    // Stays true when adding, because the insert names both document parameters and they must be
    // bound.
    bool writeTch = true;
    FQuery.Close();
    if (FActionType == tyAdd) {
        const int tpBook = TObosnovVEZ::GetTPBook(full);
        if (tpBook == -1 || !TObosnovVEZ::CheckObosnov(typed))
            return Refuse(QStringLiteral("Обоснование указано некорректно"), true);
        // The duplicate test uses the derived book code, the same value that is written below, and
        // not the text as typed.
        if (ObosnovExists(FQuery, QStringLiteral("BOOK"), code))
            return Refuse(QStringLiteral("Сборник с таким обоснованием уже существует"), false);
        FQuery.SetSQL(QStringLiteral("insert into BOOK (TPBOOK, OBOSNOV, NAMERU, NAMEUA, TCH, BOOKTIP) "
                                     "values (:TPBOOK, :OBOSNOV, :NAMERU, :NAMEUA, :TCH, :BOOKTIP)"));
        FQuery.ParamByName(QStringLiteral("TPBOOK")).SetInteger(tpBook);
    } else {
        // With a stored document, the untouched marker gives writeTch false and an emptied box
        // gives true, which sets the columns to null. Without one, an empty box gives false and a
        // new path gives true.
        const bool hadTch = FInfo.Tch == 1;
        // An empty box over no stored part, or the stored part kept: names only.
        writeTch = !((tchBox.isEmpty() && !hadTch) || (stored && hadTch));
        FQuery.SetSQL(writeTch ? QStringLiteral("update BOOK set NAMERU = :NAMERU, NAMEUA = :NAMEUA, TCH = :TCH, "
                                                "BOOKTIP = :BOOKTIP where OBOSNOV = :OBOSNOV")
                               : QStringLiteral("update BOOK set NAMERU = :NAMERU, NAMEUA = :NAMEUA "
                                                "where OBOSNOV = :OBOSNOV"));
    }
    FQuery.ParamByName(QStringLiteral("OBOSNOV")).SetString(code);
    SetNameOrNull(FQuery.ParamByName(QStringLiteral("NAMERU")), edNameRu->text());
    SetNameOrNull(FQuery.ParamByName(QStringLiteral("NAMEUA")), edNameUa->text());
    if (writeTch) {
        // No packed bytes clear both columns together, so the extension does not outlast its
        // document.
        if (packed.isEmpty()) {
            FQuery.ParamByName(QStringLiteral("TCH")).SetNull();
            FQuery.ParamByName(QStringLiteral("BOOKTIP")).SetNull();
        } else {
            FQuery.ParamByName(QStringLiteral("TCH")).SetBytes(packed);
            SetNameOrNull(FQuery.ParamByName(QStringLiteral("BOOKTIP")), extension);
        }
    }
    FQuery.ExecQuery();
    FQuery.Close();
    FQuery.Transaction().CommitRetaining();
    // Set last: if the write or the commit throws, Obosnov() does not report a code that was not
    // saved.
    FObosnov = code;
    return true;
}

void TfmEditBook::done(int result)
{
    // The statement belongs to the caller, so it is closed on acceptance and on cancel alike
    // before the dialog ends.
    FQuery.Close();
    QDialog::done(result);
}
