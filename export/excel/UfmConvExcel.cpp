/*
 * Runs one export to an .xls file from the choice of form to the finished file, and holds the
 * captions and cell styles the form branches share. ConvE1 picks the branch by document type, asks
 * for a file name, stops if that file is in use, lets the branch build a workbook, saves it and
 * shows a dialog that can open it. The context given to the branch carries the project, the
 * document and that dialog. Through it the branch reports progress, and the same calls let the
 * window repaint and a stop request end the work. Both user dialogs are called through replaceable
 * function variables.
 */
#include "UfmConvExcel.h"

#include "ConvExcelSheet.h"
#include "vteExcel.h"

#include "UClassPrint.h"
#include "UClassSmeta.h"
#include "UClassSmetaDocument.h"
#include "UClassSmetaExpertiza.h"
#include "UClassUserParams.h"
#include "UClassLogFile.h"
#include "UConstStr.h"
#include "UJobStop.h"
#include "UShutdown.h"
#include "Translation.h"
#include "fmQVMessageBoxU.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The version the page header names beside the program.
const QString ConvExcelVersion = QStringLiteral("5.8.5");

// Restores the cursor however the export ends.
class TConvExcelWaitCursor {
public:
    // Qt keeps override cursors on a stack, so this push needs exactly one matching restore, which
    // the destructor gives even when an exception leaves the scope.
    TConvExcelWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TConvExcelWaitCursor() { QApplication::restoreOverrideCursor(); }
};

// Answers false on cancel and then leaves fileName untouched. The name comes back as typed;
// ConvExcelFileName settles the extension later.
bool ConvExcelDefaultDialog(QWidget *owner, const QString &folder, QString &fileName)
{
    QFileDialog dialog(owner, QString(), folder,
                       Tr(QStringLiteral("Файл приложения MS Excel (*.xls)")) + QStringLiteral(";;") +
                           Tr(QStringLiteral("Все файлы (*.*)")));
    dialog.setObjectName(QStringLiteral("sd"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The entry itself appends the extension and asks nothing before
    // replacing a file.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    fileName = dialog.selectedFiles().first();
    return true;
}

} // namespace

// ConvE1 calls this without testing it, so a replacement must be a callable function that answers
// false for a cancelled choice.
TConvExcelFileDialog ConvExcelFileDialog = ConvExcelDefaultDialog;
// Runs after the file is saved. exec() blocks until the dialog closes, and ConvE1 still owns the
// dialog, so a replacement must not delete it.
std::function<void(TfmConvExcel &dialog)> ConvExcelShowDialog = [](TfmConvExcel &dialog) { dialog.exec(); };

// Four Russian captions, then the same four in Ukrainian: caption i has its counterpart at i + 4.
const QString HeaderTextSMR[8] = {
    QStringLiteral("№   п/п"), QStringLiteral("Наименование"), QStringLiteral("Расчет стоимости"),
    QStringLiteral("Стоимость,грн"),
    QStringLiteral("№   п/п"), QStringLiteral("Найменування"), QStringLiteral("Розрахунок вартості"),
    QStringLiteral("Вартість,грн"),
};

// Seven captions per language in column order, the Ukrainian ones at i + 7. The summary passes
// this 7 as the stride, so adding a column means changing both halves and that number. Captions 4
// to 6 stand under the common one from HeaderTextSvod2.
const QString HeaderTextSvod[14] = {
    QStringLiteral("№   п/п"),
    QStringLiteral("Стадия проектирования и перечень выполняемых работ"),
    QStringLiteral("Характеристика проектируемого объекта"),
    QStringLiteral("Ссылка на № смет по формам 2-П, 3-П"),
    QStringLiteral("изыскательских"),
    QStringLiteral("проектных"),
    QStringLiteral("всего"),
    QStringLiteral("№   п/п"),
    QStringLiteral("Стадія проектування та перелік робіт, що виконуються"),
    QStringLiteral("Характеристика об'єкта, що проектується"),
    QStringLiteral("Посилання на № кошторисів по формах 2-П, 3-П"),
    QStringLiteral("вишукувальних"),
    QStringLiteral("проектних"),
    QStringLiteral("всього"),
};

// The closing line break puts the currency unit, which the summary appends, on a line of its own.
const QString HeaderTextSvod2[2] = {
    QStringLiteral("Полная стоимость работ,\n"),
    QStringLiteral("Повна вартість робіт,\n"),
};

void TConvExcelContext::Status(const QString &text) const
{
    // Without a dialog the whole call does nothing, and the stop point below is passed over as
    // well.
    if (!Dialog)
        return;
    Dialog->lb_caption->setText(text);
    // Lets the new text be painted at once. User input is held back so that a click cannot start
    // another action in the middle of the export.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    JobStopPoint();
}

void TConvExcelContext::ProgressRange(int maximum) const
{
    if (Dialog)
        Dialog->pbar->setRange(0, maximum);
}

void TConvExcelContext::ProgressStep() const
{
    if (!Dialog)
        return;
    // QProgressBar ignores a value outside its range, so surplus steps leave the bar where it is.
    Dialog->pbar->setValue(Dialog->pbar->value() + 1);
    // A line takes a millisecond or so: a pass of events every few dozen.
    if (++Steps % 32 == 0) {
        // Reached on steps 32, 64 and so on, so a stop request can wait up to 32 lines before it
        // is noticed here.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        JobStopPoint();
    }
}

TfmConvExcel::TfmConvExcel(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("fmConvExcel"));
    setWindowTitle(Tr(QStringLiteral("Конвертер в приложение MS Excel")));
    auto *layout = new QVBoxLayout(this);
    lb_caption = new QLabel(this);
    lb_caption->setObjectName(QStringLiteral("lb_caption"));
    lb_caption->setAlignment(Qt::AlignCenter);
    pbar = new QProgressBar(this);
    pbar->setObjectName(QStringLiteral("pbar"));
    // A starting range only; a branch sets its own maximum through ProgressRange.
    pbar->setRange(0, 100);
    pbar->setValue(0);
    auto *buttons = new QHBoxLayout;
    btnExec = new QPushButton(Tr(QStringLiteral("Открыть в MS Excel")), this);
    btnExec->setObjectName(QStringLiteral("btnExec"));
    btnExit = new QPushButton(Tr(QStringLiteral("Выход")), this);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    buttons->addWidget(btnExec);
    buttons->addWidget(btnExit);
    layout->addWidget(lb_caption);
    layout->addWidget(pbar);
    layout->addLayout(buttons);
    setFixedWidth(360);
    connect(btnExec, &QPushButton::clicked, this, [this] { btnExecClick(); });
    connect(btnExit, &QPushButton::clicked, this, [this] { btnExitClick(); });
}

// Closes the dialog whatever happens. If the file does not exist, nothing is opened and no message
// appears.
void TfmConvExcel::btnExecClick()
{
    const QFileInfo file(RepName);
    if (file.exists()) {
        // A file of 4096 bytes or less is taken as failed output: the user gets a message and the
        // file is not opened.
        if (file.size() <= 4096)
            QVMessageBox(Tr(QStringLiteral("Ошибка при выводе документа")), ProgramName, MB_ICONINFORMATION);
        else
            QDesktopServices::openUrl(QUrl::fromLocalFile(file.absoluteFilePath()));
    }
    close();
}

void TfmConvExcel::btnExitClick()
{
    close();
}

// Makes the name end in .xls: "a.XLS" stays as it is, "a.xlsx" becomes "a.xls", "a" becomes
// "a.xls" and "a.txt" becomes "a.txt.xls".
QString ConvExcelFileName(const QString &chosen)
{
    // Used only for comparing, so the returned name keeps the user's letter case.
    const QString upper = chosen.toUpper();
    if (upper.endsWith(QStringLiteral(".XLS")))
        return chosen;
    if (upper.endsWith(QStringLiteral(".XLSX")))
        return chosen.left(chosen.size() - 5) + QStringLiteral(".xls");
    return chosen + QStringLiteral(".xls");
}

// Tells whether the file looks open elsewhere. A file that does not exist yet is never locked.
bool ConvExcelFileLocked(const QString &fileName)
{
    const QFileInfo info(fileName);
    if (!info.exists())
        return false;
    // A lock file beside the document, for report.xls named ".~lock.report.xls#", counts as open
    // even if the system would still allow writing.
    if (QFileInfo::exists(info.dir().filePath(QStringLiteral(".~lock.") + info.fileName() + QChar('#'))))
        return true;
    // Append mode tests write access without truncating, so the existing content survives the
    // probe. A file that cannot be written for another reason, such as missing rights, is reported
    // as locked too.
    QFile file(fileName);
    if (!file.open(QIODevice::Append))
        return true;
    file.close();
    return false;
}

void ConvExcelPageSetup(TvteXLSWorksheet &sheet, bool landscape)
{
    TvteXLSPageSetup &ps = sheet.PageSetup();
    ps.LeftMargin = 0.5;
    ps.RightMargin = 0.3;
    ps.TopMargin = 0.3;
    ps.BottomMargin = 0.3;
    ps.Orientation = landscape ? vtexlLandscape : vtexlPortrait;
    ps.LeftHeader = ProgramName + QChar(' ') + ConvExcelVersion;
}

// The style form whose fonts come from the print options. Style selects alignment, font and
// weight, border selects the edges; an unknown style sets only wrapping and an unknown border
// draws nothing.
void SetStyle(const TConvExcelContext &ctx, TvteXLSRange *range, int style, int border)
{
    const TCollPrintDoc *options = nullptr;
    // The document's options win over the project's. If a document is set but has none, the
    // project's are not tried and the fallback font applies.
    if (ctx.SmDoc)
        options = ctx.SmDoc->PrintOpt.get();
    else if (ctx.Proj)
        options = ctx.Proj->PrintOpt.get();
    const TPrintDoc *print = options ? options->Item(ctx.SmetaDocType) : nullptr;
    // Without print options each font index gives Arial 10.
    auto font = [print](int index) { return print ? print->Fonts[index] : TFontsDiscr{QStringLiteral("Arial"), 10}; };
    // Only ever turns bold on: a range that is already bold stays bold under a plain style.
    auto apply = [range](TvteXLSHorizontalAlignmentType h, TvteXLSVerticalAlignmentType v, const TFontsDiscr &f,
                         int size, bool bold) {
        range->HorizontalAlignment = h;
        range->VerticalAlignment = v;
        range->Font.Name = f.Name;
        range->Font.Size = size;
        if (bold)
            range->Font.Style = vtefsBold;
    };
    // Sizes are relative to the chosen font, except in style 60, which is fixed at 8. With the
    // Arial 10 fallback style 40 gives size 9 and style 52 a bold 11.
    switch (style) {
    case 0: apply(vtexlHAlignLeft, vtexlVAlignTop, font(1), font(1).sz, false); break;
    case 1:
    case 20: apply(vtexlHAlignCenter, vtexlVAlignTop, font(1), font(1).sz, false); break;
    case 2: apply(vtexlHAlignRight, vtexlVAlignTop, font(1), font(1).sz, false); break;
    case 3: apply(vtexlHAlignLeft, vtexlVAlignBottom, font(1), font(1).sz, false); break;
    case 4: apply(vtexlHAlignRight, vtexlVAlignBottom, font(1), font(1).sz, false); break;
    case 5: apply(vtexlHAlignCenter, vtexlVAlignBottom, font(1), font(1).sz, false); break;
    case 6: apply(vtexlHAlignLeft, vtexlVAlignTop, font(1), font(1).sz, true); break;
    case 10: apply(vtexlHAlignRight, vtexlVAlignTop, font(2), font(2).sz, false); break;
    case 11: apply(vtexlHAlignRight, vtexlVAlignTop, font(2), font(2).sz, true); break;
    case 30: apply(vtexlHAlignCenter, vtexlVAlignCenter, font(0), font(0).sz, true); break;
    case 40: apply(vtexlHAlignCenter, vtexlVAlignTop, font(1), font(1).sz - 1, false); break;
    case 41: apply(vtexlHAlignLeft, vtexlVAlignTop, font(1), font(1).sz - 1, false); break;
    case 50: apply(vtexlHAlignLeft, vtexlVAlignTop, font(1), font(1).sz + 1, false); break;
    case 51: apply(vtexlHAlignLeft, vtexlVAlignCenter, font(1), font(1).sz + 1, true); break;
    case 52: apply(vtexlHAlignCenter, vtexlVAlignCenter, font(1), font(1).sz + 1, true); break;
    case 60: apply(vtexlHAlignCenter, vtexlVAlignTop, font(1), 8, false); break;
    default: break;
    }
    range->WrapText = true;
    // The border code is the index here: 0 is a full frame, 1 the sides, 2 top and bottom, 5 the
    // bottom alone. Inserting an entry in the middle would shift the codes used by the forms.
    static const std::vector<std::vector<TvteXLSBorderType>> edges = {
        {vtexlEdgeLeft, vtexlEdgeRight, vtexlEdgeTop, vtexlEdgeBottom},
        {vtexlEdgeLeft, vtexlEdgeRight},
        {vtexlEdgeTop, vtexlEdgeBottom},
        {vtexlEdgeLeft, vtexlEdgeRight, vtexlEdgeBottom},
        {vtexlEdgeLeft, vtexlEdgeRight, vtexlEdgeTop},
        {vtexlEdgeBottom},
        {vtexlEdgeTop},
    };
    // Codes outside the table are legal and mean no border; the summary passes 10 for that.
    if (border >= 0 && border < int(edges.size()))
        for (TvteXLSBorderType edge : edges[size_t(border)])
            range->Borders[edge].LineStyle = vtelsThin;
}

// The style form that ignores the print options, for fixed parts such as titles. An alignment code
// outside 1 to 3 leaves that alignment as it was.
void SetStyle(TvteXLSRange *range, int horizontal, int vertical, int font, int size, bool framed)
{
    switch (horizontal) {
    case 1: range->HorizontalAlignment = vtexlHAlignLeft; break;
    case 2: range->HorizontalAlignment = vtexlHAlignRight; break;
    case 3: range->HorizontalAlignment = vtexlHAlignCenter; break;
    default: break;
    }
    switch (vertical) {
    case 1: range->VerticalAlignment = vtexlVAlignTop; break;
    case 2: range->VerticalAlignment = vtexlVAlignBottom; break;
    case 3: range->VerticalAlignment = vtexlVAlignCenter; break;
    default: break;
    }
    // The last digit picks the typeface and a code above 10 adds bold: 2 is Times New Roman, 12
    // the same in bold.
    if (font % 10 == 1)
        range->Font.Name = QStringLiteral("Arial");
    else if (font % 10 == 2)
        range->Font.Name = QStringLiteral("Times New Roman");
    if (font > 10)
        range->Font.Style = vtefsBold;
    range->Font.Size = size;
    range->WrapText = true;
    if (framed)
        for (TvteXLSBorderType edge : {vtexlEdgeLeft, vtexlEdgeRight, vtexlEdgeTop, vtexlEdgeBottom})
            range->Borders[edge].LineStyle = vtelsThin;
}

// Gives the expertise export the same signature as the other branches: it finds the typed
// document, makes the sheet and hands the workbook over.
std::unique_ptr<TvteXLSWorkbook> SmetaExpertizaWorkbook(TConvExcelContext &ctx)
{
    auto *smeta = dynamic_cast<TSmetaDocumentExpertiza *>(ctx.SmDoc);
    // The cast also yields null when no document is set, so both cases end here. ConvE1 catches
    // only EJobStopped, so this error travels on to its caller.
    if (!smeta)
        throw EvteExcelError(Tr(QStringLiteral("Документ не является расчетом стоимости экспертизы")).toStdString());
    TConvExcelSheet x(ctx);
    SmetaExpertizaExcel(ctx, *smeta, x);
    return std::move(x.Workbook);
}

// Returns 0 on each path, so the result does not tell the caller whether a file was written.
int ConvE1(int docType, TCollSmetaDocument *proj, TSmetaDocument *doc, TDopZatrati *)
{
    TConvExcelContext ctx;
    ctx.SmDoc = doc;
    ctx.Proj = proj;
    ctx.SmetaDocType = docType;

    // Null means no export for this type. Types 4 and 5, for example, have no case and end in the
    // message below.
    std::unique_ptr<TvteXLSWorkbook> (*branch)(TConvExcelContext &) = nullptr;
    switch (docType) {
    case 0: branch = SmetaSvodExcel; break;
    case 1: branch = Smeta2PExcel; break;
    case 2: branch = SmetaManualExcel; break;
    case 3: branch = SmetaSMRExcel; break;
    case 6: branch = SmetaObserveExcel; break;
    case 7: branch = SmetaASUTPExcel; break;
    case 8: branch = SmetaExpertizaWorkbook; break;
    default: break;
    }
    // A document without a branch writes nothing: saying so beats an empty
    // or missing workbook.
    if (!branch || !proj) {
        QVMessageBox(Tr(QStringLiteral("Для этого документа нет экспорта в MS Excel.")), ProgramName,
                     MB_ICONINFORMATION);
        return 0;
    }

    QWidget *owner = QApplication::activeWindow();
    auto dialog = std::make_unique<TfmConvExcel>(owner);
    // A plain pointer: the unique_ptr keeps ownership, and the branch reports its progress through
    // this one.
    ctx.Dialog = dialog.get();
    QString chosen;
    // A cancelled or empty choice ends the export before anything is built or written.
    if (!ConvExcelFileDialog(owner, CurUser().FolderExport, chosen) || chosen.isEmpty())
        return 0;
    // Fixed before the lock test, so the test, the save and the later opening all concern the same
    // file.
    dialog->RepName = ConvExcelFileName(chosen);
    if (ConvExcelFileLocked(dialog->RepName)) {
        QVMessageBox(Tr(QStringLiteral("Выбраный файл уже открыт. Поменяйте имя файла или закройте открытый файл.")),
                     ProgramName, MB_ICONERROR);
        return 0;
    }
    try {
        // Lives only inside the try block, so the normal cursor is back before the result dialog
        // appears.
        TConvExcelWaitCursor wait;
        std::unique_ptr<TvteXLSWorkbook> workbook = branch(ctx);
        // Also the last stop point before saving: a stop noticed here leaves the finished workbook
        // unwritten.
        ctx.Status(Tr(QStringLiteral("Экспорт файла завершен")));
        dialog->pbar->setValue(0);
        workbook->SaveAsXLSToFile(dialog->RepName);
    } catch (const EJobStopped &e) {
        // The program ends: the export stops where it stands, and no file
        // is written.
        if (LogFile)
            LogFile->Write(QStringLiteral("Экспорт в MS Excel прерван: ") + e.Reason);
        // Leaves before the result dialog, which would otherwise wait for the user while the
        // program is ending.
        return 0;
    }
    ConvExcelShowDialog(*dialog);
    return 0;
}
