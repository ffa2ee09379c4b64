/*
 * Runs the modal editor for the percentages of design-work kinds and the coefficients attached to
 * them. LoadProcent copies the object's two collections: the percentages go to the frame, where
 * FProc then points, and the coefficients go to FKoefProc, which window and frame share. Edits
 * change the coefficient lists, RecalcProc carries them into the percentages, and UpdateProcent
 * rebuilds the lower grid and the totals. ApplyClick collects the deletions and sets Apply, after
 * which VidProektRabotDlg has the result copied back. LoadProcent must run before the commands,
 * because several of them use FProc unchecked.
 */
#include "UfmVidProektRabot.h"

#include "Calculator.h"
#include "Translation.h"
#include "UClassPopravka.h"
#include "UClassRascenkaManual.h"
#include "UClassRascenkaParent.h"
#include "UClassSmeta.h"
#include "UClassSmetaDocument.h"
#include "UConstStr.h"
#include "UInterfaceSmeta.h"
#include "UKoeffBase.h"
#include "URatesContext.h"
#include "URunShowingError.h"
#include "UVidProektRabotRules.h"
#include "UfmKoefficent.h"
#include "Util.h"
#include "fmQVMessageBoxU.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

// Asks for at least two and at most five decimals: 1.2 shows two of them, 1.23456 shows five.
const QString KoefMask = QStringLiteral("#0.00###");
// RecalcProc throws this text in place of whatever exception the spreading raised.
const QString SpreadError = QStringLiteral("Ошибка распространения коэффициентов на видах проектных работ");

// Backgrounds of coefficient cells by level.
QBrush LevelBackground(int level)
{
    // The level has to match exactly: 1000 is coloured, while 999 gets the empty brush, which
    // leaves the row's ordinary background.
    switch (level) {
    case 2000: return QBrush(QColor(255, 233, 255));
    case 1000: return QBrush(QColor(224, 255, 255));
    case 500: return QBrush(QColor(255, 235, 215));
    case 0: return QBrush(QColor(220, 255, 216));
    default: return QBrush();
    }
}

// A small round mark of one colour: the state and origin pictures.
QIcon Dot(const QColor &colour)
{
    QPixmap pixmap(12, 12);
    // A new pixmap has undefined contents, so it is cleared first; the circle then starts at 1 and
    // is 10 wide, which leaves room for its outline inside the 12 pixels.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(colour.darker(150));
    painter.setBrush(colour);
    painter.drawEllipse(1, 1, 10, 10);
    return QIcon(pixmap);
}

QIcon StateIcon(int stateVid)
{
    // Values other than 0 and 1, negative ones included, share the yellow mark.
    switch (stateVid) {
    case 0: return Dot(QColor(90, 180, 90));
    case 1: return Dot(QColor(220, 70, 60));
    default: return Dot(QColor(230, 180, 40));
    }
}

QIcon OriginIcon(bool fromParent)
{
    return fromParent ? QApplication::style()->standardIcon(QStyle::SP_ArrowUp) : Dot(QColor(80, 130, 220));
}

// The coefficient cells are edited through the window's rules: the text an
// editor starts with and what a typed text does.
class TKoefDelegate : public QStyledItemDelegate {
public:
    // The tree is passed as the QObject parent because setItemDelegate does not take ownership;
    // the delegate is thus deleted together with the tree.
    TKoefDelegate(TfmVidProektRabot *window, QTreeWidget *tree)
        : QStyledItemDelegate(tree), FWindow(window), FTree(tree)
    {
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        // KoefEditText is called here just for its verdict and the text is dropped. Returning null
        // keeps the view from opening an editor, which is how inherited names and the icon columns
        // stay read-only.
        QString text;
        const TKoefficent *koef = FWindow->KoefOf(FTree->topLevelItem(index.row()));
        if (!koef || !FWindow->KoefEditText(*koef, index.column(), text))
            return nullptr;
        return QStyledItemDelegate::createEditor(parent, option, index);
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        QString text;
        const TKoefficent *koef = FWindow->KoefOf(FTree->topLevelItem(index.row()));
        // The editor starts from the stored text and not from what the cell shows. A value equal
        // to its default is displayed as blank, for example, yet its formula still appears in the
        // editor.
        if (auto *line = qobject_cast<QLineEdit *>(editor); line && koef && FWindow->KoefEditText(*koef, index.column(), text))
            line->setText(text);
    }

    void setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const override
    {
        TKoefficent *koef = FWindow->KoefOf(FTree->topLevelItem(index.row()));
        // Nothing is written to the item model. SetKoefCell changes the coefficient and redraws
        // its row from it, so a rejected text leaves the cell as it was.
        if (auto *line = qobject_cast<QLineEdit *>(editor); line && koef)
            FWindow->SetKoefCell(*koef, index.column(), line->text());
    }

private:
    TfmVidProektRabot *FWindow;
    QTreeWidget *FTree;
};

QPushButton *MakeButton(QWidget *parent, const char *name, const QString &text)
{
    auto *button = new QPushButton(Tr(text), parent);
    button->setObjectName(QString::fromLatin1(name));
    // Buttons in a QDialog are auto-default, so Enter could press one of them; switching that off
    // keeps Enter from applying or cancelling the window.
    button->setAutoDefault(false);
    return button;
}

} // namespace

// Static, so a replacement holds for every window. The last two parameters are outputs, which
// KoefSelClick reads after a true result.
std::function<bool(QWidget *, const TVidRabKoefRequest &, TCollKoefficent &, TCollPopravka &)>
    TfmVidProektRabot::SelectKoef = [](QWidget *owner, const TVidRabKoefRequest &request, TCollKoefficent &koef,
                                       TCollPopravka &popr) {
        return KoefficentDlg(owner, 1, request.koef, request.popr, request.ownerKind, request.basis, vzNone,
                             request.typeProject, request.smetaKind, request.smetaType, request.lang, koef, popr);
    };

std::function<std::unique_ptr<TKoefficent>()> TfmVidProektRabot::ReadSectionKoef = []() {
    // A failed read becomes a null pointer here, so the section command receives no exception
    // derived from std::exception from this function.
    try {
        return GetKoefFromBase(KoefIdSmetaCode);
    } catch (const std::exception &) {
        return std::unique_ptr<TKoefficent>();
    }
};

// The coefficient collection is created before the body runs because the frame is given a raw
// pointer to it. Build comes before SetModeVisibility and the frame's callbacks, since both use
// the widgets it creates.
TfmVidProektRabot::TfmVidProektRabot(QWidget *owner, TVidRabotMode mode, int lang)
    : QDialog(owner), FVrm(mode), FKoefProc(std::make_unique<TCollKoefProc>()), FLang(lang)
{
    setObjectName(QStringLiteral("fmVidProektRabot"));
    setWindowTitle(Tr(QStringLiteral("Виды проектных работ")));
    Build();
    SetModeVisibility();
    frVidProektRabot1->SetKoefProc(FKoefProc.get());
    frVidProektRabot1->RecalcSumRasc = [this] { RecalcSumRasc(); };
    frVidProektRabot1->KoefEditStart = [this](TProcentRasc &kind, QString &text) {
        return KoefColumnStart(kind, text);
    };
    // Wrapped in RunShowingError because KoefColumnEdited can throw from RecalcProc.
    frVidProektRabot1->KoefEdited = [this](TProcentRasc &kind, const QString &text) {
        RunShowingError([&] { KoefColumnEdited(kind, text); });
    };
    resize(900, 640);
}

TfmVidProektRabot::~TfmVidProektRabot() = default;

void TfmVidProektRabot::Build()
{
    auto *layout = new QVBoxLayout(this);

    dxRasc = new QTreeWidget(this);
    dxRasc->setObjectName(QStringLiteral("dxRasc"));
    dxRasc->setRootIsDecorated(false);
    dxRasc->setColumnCount(4);
    dxRasc->setHeaderLabels({Tr(QStringLiteral("№")), Tr(QStringLiteral("Обоснование")),
                             Tr(QStringLiteral("Наименование")), Tr(QStringLiteral("Сумма"))});
    dxRasc->setColumnWidth(rascNum, 50);
    dxRasc->setColumnWidth(rascObosnov, 140);
    dxRasc->setColumnWidth(rascName, 480);
    dxRasc->header()->setStretchLastSection(true);
    dxRasc->setSelectionMode(QAbstractItemView::NoSelection);
    dxRasc->setFocusPolicy(Qt::NoFocus);
    dxRasc->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Room for the header and a single row; with the scroll bar off, a lower height would cut the
    // row.
    dxRasc->setFixedHeight(dxRasc->header()->sizeHint().height() + 2 * dxRasc->fontMetrics().height() + 8);
    // This one row is permanent: LoadProcent and RecalcSumRasc reach it as topLevelItem(0) without
    // checking that it exists.
    new QTreeWidgetItem(dxRasc);
    layout->addWidget(dxRasc);

    pan_Variant = new QWidget(this);
    pan_Variant->setObjectName(QStringLiteral("pan_Variant"));
    auto *variants = new QHBoxLayout(pan_Variant);
    variants->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(Tr(QStringLiteral("Варианты процентовок   ")), pan_Variant);
    cbox_VidPrVariant = new QComboBox(pan_Variant);
    cbox_VidPrVariant->setObjectName(QStringLiteral("cbox_VidPrVariant"));
    cbox_VidPrVariant->setMinimumWidth(300);
    variants->addWidget(label);
    variants->addWidget(cbox_VidPrVariant);
    variants->addStretch();
    pan_Variant->hide();
    layout->addWidget(pan_Variant);
    // The signal also fires when code refills the box, not just on a user's choice; VariantChanged
    // tells the two apart by the box's "tag" property.
    connect(cbox_VidPrVariant, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int index) { RunShowingError([&] { VariantChanged(index); }); });

    tbMain = new QToolBar(this);
    tbMain->setObjectName(QStringLiteral("tbMain"));
    tbMain->setToolButtonStyle(Qt::ToolButtonTextOnly);
    actAddVid = tbMain->addAction(Tr(QStringLiteral("Редактировать состав")));
    actAddVid->setObjectName(QStringLiteral("actAddVid"));
    connect(actAddVid, &QAction::triggered, this, [this] { RunShowingError([this] { AddVidClick(); }); });
    actKoefSel = tbMain->addAction(Tr(QStringLiteral("Коэффициенты")));
    actKoefSel->setObjectName(QStringLiteral("actKoefSel"));
    connect(actKoefSel, &QAction::triggered, this, [this] { RunShowingError([this] { KoefSelClick(); }); });
    actSpacer = tbMain->addSeparator();
    actIdSmeta = new QAction(this);
    actIdSmeta->setObjectName(QStringLiteral("actIdSmeta"));
    actIdSmeta->setCheckable(true);
    cbIdSmeta = new QCheckBox(tbMain);
    cbIdSmeta->setObjectName(QStringLiteral("cbIdSmeta"));
    // The action returned by addWidget is kept because a widget in a toolbar is shown and hidden
    // through that action, not through its own setVisible.
    actIdSmetaBox = tbMain->addWidget(cbIdSmeta);
    // The box executes the command; the command sets the box's mark.
    connect(cbIdSmeta, &QCheckBox::clicked, this, [this] { RunShowingError([this] { IdSmetaClick(); }); });
    ShowIdSmeta(false);
    layout->addWidget(tbMain);

    frVidProektRabot1 = new TfrVidProektRabot(this);
    frVidProektRabot1->setObjectName(QStringLiteral("frVidProektRabot1"));
    // Several kinds can be selected at once, and KoefSelClick then edits the coefficients they
    // have in common.
    frVidProektRabot1->Grid()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(frVidProektRabot1, 3);
    // The frame handles its own events first (it connected first).
    connect(frVidProektRabot1->Grid(), &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *row) {
        // The current row becomes null when the grid is emptied, and then the coefficient rows of
        // the former kind are removed too.
        if (row)
            UpdateProcent();
        else
            dxKoef->clear();
    });
    connect(frVidProektRabot1->Grid(), &QTreeWidget::itemClicked, this, [this] { RecalcSumRasc(); });

    panKoef = new QWidget(this);
    panKoef->setObjectName(QStringLiteral("panKoef"));
    auto *koefLayout = new QVBoxLayout(panKoef);
    koefLayout->setContentsMargins(0, 0, 0, 0);
    koefLayout->setSpacing(0);
    dxKoef = new QTreeWidget(panKoef);
    dxKoef->setObjectName(QStringLiteral("dxKoef"));
    dxKoef->setRootIsDecorated(false);
    dxKoef->setColumnCount(koefCount);
    dxKoef->setHeaderLabels({QString(), QString(), QString(), Tr(QStringLiteral("Наименование")),
                             Tr(QStringLiteral("Примечание для печати")), Tr(QStringLiteral("По умолчанию")),
                             Tr(QStringLiteral("Значение"))});
    dxKoef->setItemDelegate(new TKoefDelegate(this, dxKoef));
    dxKoef->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed);
    for (int c : {koefState, koefOrigin, koefCheck})
        dxKoef->setColumnWidth(c, 26);
    dxKoef->setColumnWidth(koefName, 320);
    dxKoef->setColumnWidth(koefPrn, 220);
    dxKoef->setColumnWidth(koefDefault, 100);
    // Queued, because KoefCheckClick may end in UpdateProcent, which clears the grid; a direct
    // call would destroy the clicked item while the tree is still handling its click.
    connect(dxKoef, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *row, int column) {
                if (column == koefCheck)
                    KoefCheckClick(row);
            },
            Qt::QueuedConnection);
    // The total sits in a separate one-row tree so that it stays visible while the coefficients
    // scroll. Its column widths are copied once below and then follow each resize of the upper
    // header, which keeps the total under the value column.
    dxKoefFooter = new QTreeWidget(panKoef);
    dxKoefFooter->setObjectName(QStringLiteral("dxKoefFooter"));
    dxKoefFooter->setColumnCount(koefCount);
    dxKoefFooter->setHeaderHidden(true);
    dxKoefFooter->setRootIsDecorated(false);
    dxKoefFooter->setFixedHeight(dxKoefFooter->fontMetrics().height() + 8);
    dxKoefFooter->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    dxKoefFooter->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    dxKoefFooter->setFocusPolicy(Qt::NoFocus);
    new QTreeWidgetItem(dxKoefFooter);
    for (int c = 0; c < koefCount; ++c)
        dxKoefFooter->setColumnWidth(c, dxKoef->columnWidth(c));
    connect(dxKoef->header(), &QHeaderView::sectionResized, this,
            [this](int column, int, int size) { dxKoefFooter->setColumnWidth(column, size); });
    koefLayout->addWidget(dxKoef);
    koefLayout->addWidget(dxKoefFooter);
    layout->addWidget(panKoef, 2);

    auto *bottom = new QHBoxLayout;
    rzBtnSelectAll = MakeButton(this, "rzBtnSelectAll", QStringLiteral("Выбрать все"));
    btOk = MakeButton(this, "btOk", QStringLiteral("Применить (F2)"));
    btExit = MakeButton(this, "btExit", QStringLiteral("Отмена (ESC)"));
    bottom->addWidget(rzBtnSelectAll);
    bottom->addStretch();
    bottom->addWidget(btOk);
    bottom->addWidget(btExit);
    layout->addLayout(bottom);
    connect(rzBtnSelectAll, &QPushButton::clicked, this, [this] { SelectAllClick(); });
    connect(btOk, &QPushButton::clicked, this, [this] { ApplyClick(); });
    // F2 applies wherever the focus is (the grids would take it for editing).
    auto *f2 = new QShortcut(QKeySequence(Qt::Key_F2), this);
    f2->setContext(Qt::WindowShortcut);
    connect(f2, &QShortcut::activated, this, [this] { ApplyClick(); });
    connect(btExit, &QPushButton::clicked, this, [this] { CancelClick(); });
}

void TfmVidProektRabot::ShowIdSmeta(bool show)
{
    // The three change together, so that a hidden box does not leave its separator behind.
    // LoadProcent hides them first and shows them again only for line types accepted by
    // VidRabSectionOfLine.
    actIdSmeta->setVisible(show);
    actIdSmetaBox->setVisible(show);
    actSpacer->setVisible(show);
}

void TfmVidProektRabot::SetModeVisibility()
{
    // In the remaining modes the coefficient panel is hidden, though its trees still exist, so
    // UpdateProcent can fill them without asking for the mode.
    const bool koef = FVrm == vrmEditRasc || FVrm == vrmEditDoc || FVrm == vrmEditRascL || FVrm == vrmEditRazdel;
    panKoef->setVisible(koef);
    actAddVid->setVisible(FVrm == vrmEditRasc || FVrm == vrmEditRascL);
    rzBtnSelectAll->setVisible(FVrm == vrmEditRasc || FVrm == vrmEditRazdel);
}

// ---------------------------------------------------------------------------
// Loading

void TfmVidProektRabot::LoadProcent(int stage, const QString &number, const QString &basis, const QString &name,
                                    double /*sum*/, int decimals, TVidRabObject object, int methodType)
{
    // These three are reset first because only the rate-line branch sets them; without that,
    // loading another kind of object would keep the previous line's variants.
    ShowIdSmeta(false);
    FRateLine = false;
    FVariants = nullptr;
    const TCollProcentRasc *proc = nullptr;
    const TCollKoefProc *lists = nullptr;
    // Both the type and the pointer are tested in each branch, so a null pointer of a known type
    // falls through to the exception, just as an empty variant does.
    if (auto *rasc = std::get_if<TRascenkaParent *>(&object); rasc && *rasc) {
        TRascenkaParent &line = **rasc;
        FRateLine = true;
        proc = line.Proc.get();
        FVariants = line.CollProc.get();
        lists = line.KoefsProc.get();
        // A line without percentages enters with a percentage sum of 0. The result is kept for the
        // whole session as the base of the text in the top row.
        FSummaOrig = VidRabSummaOrig(line.ClassType == tpRazdel, proc ? proc->SumProcent() : 0.0, line.FSumma,
                                     line.FSummaWOProcents);
        FObosnovRasc = line.GetBasisKey();
        ShowIdSmeta(VidRabSectionOfLine(line.ClassType));
        FtpOwnObj = VidRabOwnerKindOfLine(line.ClassType);
        FTypeProject = methodType;
    } else if (auto *smeta = std::get_if<TSmetaDocument *>(&object); smeta && *smeta) {
        TSmetaDocument &doc = **smeta;
        proc = doc.Proc.get();
        lists = doc.KoefProc.get();
        FtpOwnObj = 10;
        // A method type of -1 asks for the document's own type, which is what VidProektRabotDocDlg
        // passes; a rate line takes methodType as given.
        if (methodType == -1)
            FTypeProject = doc.GetTypeDSTU();
        FTypeSmeta = doc.TypeSmeta;
        if (FTypeSmeta == 0)
            FSmetaKind = doc.GetSmetaKind();
    } else if (auto *manual = std::get_if<TRascenkaManual *>(&object); manual && *manual) {
        proc = (*manual)->Proc.get();
        lists = (*manual)->KoefsProc.get();
        FtpOwnObj = -1;
    } else if (auto *proj = std::get_if<TCollSmetaDocument *>(&object); proj && *proj) {
        proc = (*proj)->Proc.get();
        lists = (*proj)->KoefProc.get();
        FtpOwnObj = 0;
        if (methodType == -1)
            FTypeProject = (*proj)->FTypeSmeta;
    } else {
        throw std::runtime_error(Tr(QStringLiteral("Ошибка при передаче данных в окно видов проектных работ"))
                                     .toStdString());
    }

    QTreeWidgetItem *top = dxRasc->topLevelItem(0);
    top->setText(rascNum, number);
    top->setText(rascObosnov, basis);
    top->setText(rascName, name);
    top->setText(rascSumma, QString());
    // A column with nothing to show is hidden: an estimate opened with an empty basis, for
    // example, shows number and name but neither basis nor sum.
    dxRasc->setColumnHidden(rascNum, number.trimmed().isEmpty());
    dxRasc->setColumnHidden(rascObosnov, basis.trimmed().isEmpty());
    dxRasc->setColumnHidden(rascSumma, !FRateLine);

    FDigCount = decimals;
    FStad = stage;
    // The collection is refilled in place and not replaced, so the pointer given to the frame in
    // the constructor stays valid.
    if (lists)
        FKoefProc->AssignFrom(*lists);
    else
        FKoefProc->Clear();
    frVidProektRabot1->SetProperty(FVrm, FStad, 0);
    frVidProektRabot1->SetLanguage(FLang);
    frVidProektRabot1->SetKoefProc(FKoefProc.get());
    if (proc)
        frVidProektRabot1->SetProc(*proc);
    else
        frVidProektRabot1->SetProc(TCollProcentRasc());
    // The pointer leads into the frame's working percentages, so it is fetched again after each
    // call that may replace them, here as in VariantChanged and AddVidClick.
    FProc = frVidProektRabot1->Proc();

    const bool checked = VidRabSectionChecked(*FKoefProc, FProc->IdSmeta);
    // While the section coefficient is on, the stored id is used; otherwise GetIdsmeta supplies
    // it. IdSmetaClick and CurrentKindId later rely on this id.
    FIdSmeta = checked ? FProc->IdSmeta : FProc->GetIdsmeta();
    const QString caption = VidRabSectionCaption(FIdSmeta, FLang, RatesContext().VidRabName);
    cbIdSmeta->setText(caption);
    actIdSmeta->setText(caption);

    pan_Variant->hide();
    // One variant leaves nothing to choose, so the box appears from two upwards.
    if (FRateLine && FVariants && FVariants->Count() >= 2) {
        // The tag is raised because clear, addItem and setCurrentIndex can all emit
        // currentIndexChanged, and VariantChanged would then overwrite the percentages just
        // loaded. It must be back at 0 before the user gets the box.
        cbox_VidPrVariant->setProperty("tag", 1);
        cbox_VidPrVariant->clear();
        int selected = -1;
        for (int i = 0; i < FVariants->Count(); ++i) {
            cbox_VidPrVariant->addItem(FVariants->GetItem(i)->Name);
            // Variants are matched by name. If two share it the later one is selected, and if none
            // matches the index stays -1 and the box shows no choice.
            if (FVariants->GetItem(i)->Name == FProc->Name)
                selected = i;
        }
        cbox_VidPrVariant->setCurrentIndex(selected);
        cbox_VidPrVariant->setProperty("tag", 0);
        pan_Variant->show();
    }

    QTreeWidget *grid = frVidProektRabot1->Grid();
    if (grid->topLevelItemCount() > 0)
        grid->setCurrentItem(grid->topLevelItem(0));
    // Called explicitly because the current-row signal does not come when the grid is empty or its
    // first row is already current.
    UpdateProcent();
    RecalcSumRasc();
}

void TfmVidProektRabot::VariantChanged(int index)
{
    // Besides the refill guard this rejects index -1, which the box reports when nothing is
    // selected. The variants belong to the loaded rate line, so that line must outlive the window.
    if (cbox_VidPrVariant->property("tag").toInt() > 0 || !FVariants || index < 0 || index >= FVariants->Count())
        return;
    frVidProektRabot1->SetProperty(FVrm, FStad, FLang);
    // Only the percentages are exchanged; the coefficients in FKoefProc stay as edited.
    frVidProektRabot1->SetProc(*FVariants->GetItem(index));
    FProc = frVidProektRabot1->Proc();
    UpdateProcent();
}

// ---------------------------------------------------------------------------
// The coefficient grid

int TfmVidProektRabot::CurrentKindId() const
{
    const TProcentRasc *kind = frVidProektRabot1->CurProcItem();
    // With no focused kind the section's id stands in, so the footer still has a kind to show a
    // product for.
    return kind ? kind->ID : FIdSmeta;
}

void TfmVidProektRabot::UpdateProcent()
{
    // The rows hold raw pointers to coefficients, so after a coefficient is deleted or replaced
    // this must run before any row is used again.
    dxKoef->clear();
    QTreeWidgetItem *footer = dxKoefFooter->topLevelItem(0);
    footer->setText(koefName, Tr(QStringLiteral("Общее произведение всех коэффициентов")));
    const TProcentRasc *kind = frVidProektRabot1->CurProcItem();
    const int id = kind ? kind->ID : FIdSmeta;
    if (kind) {
        const int i = FKoefProc->IndexOfProc(kind->ID);
        // A kind without an entry in FKoefProc gives a null list, which LoadKoef takes as an empty
        // grid.
        LoadKoef(i >= 0 ? &FKoefProc->Item(i)->Koef : nullptr);
    }
    footer->setText(koefValue, FormatFloat(KoefMask, FKoefProc->GetMultKoefByProc(id)));
    if (FProc)
        frVidProektRabot1->CalcProcSum();
    RecalcSumRasc();
    UpdateIdSmetaState();
}

void TfmVidProektRabot::LoadKoef(const TCollKoefficent *list)
{
    if (!list)
        return;
    FLoadingKoef = true;
    for (int i = 0; i < list->Count(); ++i) {
        auto *row = new QTreeWidgetItem(dxKoef);
        // The pointer travels as an integer in the name column's user data, and KoefOf turns it
        // back. The row does not own the coefficient, so the pointer is good only while the list
        // keeps that object.
        row->setData(koefName, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(list->Item(i))));
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
        ShowKoefRow(row);
    }
    FLoadingKoef = false;
}

TKoefficent *TfmVidProektRabot::KoefOf(const QTreeWidgetItem *row) const
{
    return row ? reinterpret_cast<TKoefficent *>(row->data(koefName, Qt::UserRole).value<quintptr>()) : nullptr;
}

void TfmVidProektRabot::ShowKoefRow(QTreeWidgetItem *row)
{
    const TKoefficent *koef = KoefOf(row);
    if (!koef)
        return;
    // Everything except language 1 counts as 0, which keeps both lang and 1 - lang inside the
    // two-element name arrays.
    const uint8_t lang = FLang == 1 ? 1 : 0;
    row->setIcon(koefState, StateIcon(koef->StateVid));
    row->setIcon(koefOrigin, OriginIcon(koef->flKoefIsPar));
    // An inherited coefficient gets no delete icon, in step with KoefCheckClick, which refuses to
    // delete it.
    row->setIcon(koefCheck, koef->flKoefIsPar ? QIcon() : QApplication::style()->standardIcon(QStyle::SP_DialogCloseButton));
    row->setToolTip(koefCheck, koef->flKoefIsPar ? QString() : Tr(QStringLiteral("Удалить коэффициент ?")));
    row->setText(koefName, koef->NameLang(lang));
    // Grey marks a name that is missing in the window's language.
    row->setForeground(koefName, koef->IsNameExistByLang(lang) ? QBrush() : QBrush(Qt::gray));
    row->setText(koefPrn, koef->NamePrnLang(lang));
    row->setForeground(koefPrn, koef->IsNamePrnExistByLang(lang) ? QBrush() : QBrush(Qt::gray));
    row->setText(koefDefault, FormatFloat(KoefMask, koef->get_DefVal()));
    // The value column is filled only when it differs from the default: with a default of 1.2, a
    // value of 1.2 leaves it blank and 1.5 is shown.
    row->setText(koefValue,
                 koef->get_Value() != koef->get_DefVal() ? FormatFloat(KoefMask, koef->get_Value()) : QString());
    const QBrush background = LevelBackground(koef->Level);
    for (int c = 0; c < koefCount; ++c)
        row->setBackground(c, background);
}

bool TfmVidProektRabot::KoefEditText(const TKoefficent &koef, int column, QString &text) const
{
    const uint8_t lang = FLang == 1 ? 1 : 0;
    switch (column) {
    case koefName:
        // Name and print note are locked on an inherited coefficient, while its value below
        // remains editable.
        if (koef.flKoefIsPar)
            return false;
        // If the name is missing in this language, the editor starts with the other one: for
        // language 0 without Name[0] it offers Name[1], and SetKoefCell then stores the typed text
        // under language 0.
        text = koef.IsNameExistByLang(lang) ? koef.Name[lang] : koef.Name[1 - lang];
        return true;
    case koefPrn:
        if (koef.flKoefIsPar)
            return false;
        text = koef.IsNamePrnExistByLang(lang) ? koef.PrnName[lang] : koef.PrnName[1 - lang];
        return true;
    case koefValue: text = koef.Formula; return true;
    default: return false;
    }
}

void TfmVidProektRabot::SetKoefCell(TKoefficent &koef, int column, const QString &text)
{
    const uint8_t lang = FLang == 1 ? 1 : 0;
    if (column == koefName && !koef.flKoefIsPar) {
        koef.Name[lang] = text;
    } else if (column == koefPrn && !koef.flKoefIsPar) {
        koef.PrnName[lang] = text;
    } else if (column == koefValue) {
        const QString typed = text.trimmed();
        // An unchanged text, compared without outer spaces, ends here and so causes neither a
        // recalculation nor a redraw.
        if (typed == koef.Formula.trimmed())
            return;
        const QString old = koef.Formula;
        // Clearing the cell means going back to the default: with a default of 1.15, an empty text
        // becomes the formula for 1.15 and is then evaluated like a typed one.
        koef.Formula = typed.isEmpty() ? FormatFloat(KoefMask, koef.get_DefVal()) : text;
        double value = 0;
        const QString error = GetFloatStr(koef.Formula, value);
        if (!error.isEmpty()) {
            // The new formula was stored before it was evaluated, so a failure has to put the old
            // one back; the numeric value has not been touched yet.
            koef.Formula = old;
            QVMessageBox(Tr(error), ProgramName, MB_OK | MB_ICONERROR);
            return;
        }
        koef.set_FaktI(value);
        // The value must be set before this call, because the percentages are recalculated from
        // the coefficient lists. The delegate calls this method directly, so the exception of
        // RecalcProc is dealt with here.
        RunShowingError([this] { RecalcProc(); });
        frVidProektRabot1->CalcProcSum();
        RecalcSumRasc();
        // Just the footer text is renewed, since UpdateProcent would delete the rows while the
        // delegate is still committing its editor.
        dxKoefFooter->topLevelItem(0)->setText(koefValue,
                                               FormatFloat(KoefMask, FKoefProc->GetMultKoefByProc(CurrentKindId())));
    } else {
        return;
    }
    for (int i = 0; i < dxKoef->topLevelItemCount(); ++i)
        if (KoefOf(dxKoef->topLevelItem(i)) == &koef)
            ShowKoefRow(dxKoef->topLevelItem(i));
}

void TfmVidProektRabot::KoefCheckClick(QTreeWidgetItem *row)
{
    // The call arrives queued, so the grid may have been rebuilt since the click. The pointer is
    // only looked up among the current rows here, and is not dereferenced until it is found.
    if (dxKoef->indexOfTopLevelItem(row) < 0)
        return;
    TKoefficent *koef = KoefOf(row);
    const TProcentRasc *kind = frVidProektRabot1->CurProcItem();
    if (!koef || koef->flKoefIsPar || !kind)
        return;
    if (QVMessageBox(Tr(QStringLiteral("Удалить коэффициент ?")), ProgramName, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    const int i = FKoefProc->IndexOfProc(kind->ID);
    if (i < 0)
        return;
    TCollKoefficent &list = FKoefProc->Item(i)->Koef;
    for (int j = 0; j < list.Count(); ++j)
        if (list.Item(j) == koef) {
            // The coefficient is gone after this, so the loop stops at once and koef must not be
            // used below.
            list.Delete(j);
            break;
        }
    // A kind left without coefficients loses its entry as well, so IndexOfProc reports it as
    // having none.
    if (list.Count() == 0)
        FKoefProc->Delete(i);
    UpdateProcent();
}

// ---------------------------------------------------------------------------
// The frame's coefficient column

bool TfmVidProektRabot::KoefColumnStart(TProcentRasc &kind, QString &text)
{
    // A false result is taken to mean several coefficients: one number typed into the column could
    // not be divided among them, so the user is sent to the list below.
    if (VidRabKoefCellText(*FKoefProc, kind.ID, text))
        return true;
    QVMessageBox(Tr(QStringLiteral("На выбранный вид работ назначено более одного коэффициента.")) + QLatin1Char('\n') +
                     Tr(QStringLiteral("Для изменения значения результирующего коэффициента редактируйте графу")) +
                     QStringLiteral(" \"") + Tr(QStringLiteral("значения")) + QStringLiteral("\"") +
                     Tr(QStringLiteral(", в списке коэффициентов")),
                 ProgramName, MB_OK | MB_ICONINFORMATION);
    return false;
}

void TfmVidProektRabot::KoefColumnEdited(TProcentRasc &kind, const QString &text)
{
    const int i = FKoefProc->IndexOfProc(kind.ID);
    // Repeats the limit of KoefColumnStart at the moment of storing: a kind with two or more
    // coefficients is left untouched, one with a single coefficient or none goes on.
    if (i >= 0 && FKoefProc->Item(i)->Koef.Count() > 1)
        return;
    if (!VidRabSetKoefCell(*FKoefProc, kind.ID, text, GetNewId())) {
        QVMessageBox(Tr(QStringLiteral("Ошибка при вводе зачения")), ProgramName, MB_OK | MB_ICONERROR);
        // The cell shows the kind's coefficient again (or none).
        frVidProektRabot1->CalcProcSum();
        return;
    }
    // The order matters: the percentages take in the new coefficient first, and then the grid and
    // totals are drawn from them.
    RecalcProc();
    UpdateProcent();
}

// ---------------------------------------------------------------------------
// Commands

void TfmVidProektRabot::RecalcProc()
{
    try {
        FProc->KoefToProc(FKoefProc.get());
    } catch (const std::exception &) {
        // The cause is dropped and one fixed message goes to the caller, so callers need to handle
        // just this error.
        throw std::runtime_error(SpreadError.toStdString());
    }
}

std::vector<int> TfmVidProektRabot::SelectedKindIds() const
{
    std::vector<int> ids;
    for (QTreeWidgetItem *row : frVidProektRabot1->Grid()->selectedItems()) {
        const TProcentRasc *kind = frVidProektRabot1->KindOf(row);
        if (!kind)
            break;
        ids.push_back(kind->ID);
    }
    return ids;
}

void TfmVidProektRabot::KoefSelClick()
{
    const std::vector<int> ids = SelectedKindIds();
    if (ids.empty() || !SelectKoef)
        return;
    // The coefficients common to the selected kinds are split for the dialog into ordinary ones
    // and a block of corrections. The copy in "ordinary" is taken before the dialog opens, so that
    // ApplyKoefToKinds receives the state before the choice as well as the result.
    std::unique_ptr<TCollKoefficent> common = CommonKoefOfKinds(*FKoefProc, ids);
    TCollKoefficent ordinary(QStringLiteral("К"));
    ordinary.AssignCopy(*common, 1);
    std::unique_ptr<TCollPopravka> popr = common->GetPoprBlock();
    TVidRabKoefRequest request;
    request.ownerKind = FtpOwnObj;
    request.basis = FObosnovRasc;
    request.typeProject = FTypeProject;
    request.smetaKind = FSmetaKind;
    request.smetaType = FTypeSmeta;
    request.lang = FLang;
    // The request borrows these pointers; common and popr stay alive until the method returns,
    // which covers the modal call.
    request.koef = common.get();
    request.popr = popr.get();
    TCollKoefficent chosen(QStringLiteral("К"));
    TCollPopravka chosenPopr;
    // Cancelling leaves here before FKoefProc has been changed.
    if (!SelectKoef(this, request, chosen, chosenPopr))
        return;
    TCollKoefficent result(QStringLiteral("К"));
    result.AssignCopy(chosen, 1);
    // Chosen corrections are turned into coefficients and join the ordinary ones, so the kinds
    // receive a single list.
    result.ConvertPoprInKoef(&chosenPopr);
    ApplyKoefToKinds(*FKoefProc, ids, result, ordinary);
    RecalcProc();
    UpdateProcent();
}

void TfmVidProektRabot::AddVidClick()
{
    frVidProektRabot1->AddNodeProcent();
    FProc = frVidProektRabot1->Proc();
    // Drops the coefficients of kinds that are no longer in the split. The loop runs backwards
    // because a deletion shifts the later entries: removing entry 1 of 3 moves only entry 2, which
    // has already been checked.
    for (int i = FKoefProc->Count() - 1; i >= 0; --i)
        if (FProc->IndexOfID(FKoefProc->Item(i)->ProcID) < 0)
            FKoefProc->Delete(i);
    QTreeWidget *grid = frVidProektRabot1->Grid();
    if (grid->topLevelItemCount() > 0)
        grid->setCurrentItem(grid->topLevelItem(0));
    UpdateProcent();
}

void TfmVidProektRabot::IdSmetaClick()
{
    // The new state is the opposite of what the lists say, not what the box shows, because Qt has
    // already flipped the box by the time of the click.
    const bool checked = !VidRabSectionChecked(*FKoefProc, FProc->IdSmeta);
    try {
        VidRabSetSection(*FKoefProc, FProc->IdSmeta, FIdSmeta, checked, ReadSectionKoef);
        RecalcProc();
    } catch (...) {
        // The display is rebuilt even on failure, which sets the box back to the real state of the
        // lists before the error goes on to the caller.
        UpdateProcent();
        throw;
    }
    // Without a focused kind the section's own kind is shown.
    QTreeWidget *grid = frVidProektRabot1->Grid();
    if (!frVidProektRabot1->CurProcItem())
        if (QTreeWidgetItem *row = frVidProektRabot1->GetNodeById(FIdSmeta))
            grid->setCurrentItem(row);
    UpdateProcent();
}

void TfmVidProektRabot::UpdateIdSmetaState()
{
    const bool checked = FProc && VidRabSectionChecked(*FKoefProc, FProc->IdSmeta);
    // setChecked does not emit clicked, the signal that runs the command, so updating the marks
    // cannot start IdSmetaClick again.
    actIdSmeta->setChecked(checked);
    cbIdSmeta->setChecked(checked);
}

void TfmVidProektRabot::SelectAllClick()
{
    frVidProektRabot1->CheckAll(true);
    RecalcSumRasc();
}

void TfmVidProektRabot::RecalcSumRasc()
{
    dxRasc->topLevelItem(0)->setText(rascSumma, VidRabSumText(FSummaOrig, FDigCount));
}

void TfmVidProektRabot::ApplyClick()
{
    // The deletions are collected now, from the final state of the lists, since
    // VidProektRabotApply reads them after the window has closed.
    FKoefDelList = KoefDelListOf(*FKoefProc);
    Apply = true;
    accept();
}

void TfmVidProektRabot::CancelClick()
{
    Apply = false;
    reject();
}

void TfmVidProektRabot::showEvent(QShowEvent *event)
{
    // Reset at every showing, so that closing the window by its title bar, which goes through
    // neither button, counts as not applied.
    Apply = false;
    QDialog::showEvent(event);
}

void TfmVidProektRabot::keyPressEvent(QKeyEvent *event)
{
    // Escape takes the same path as the cancel button, so Apply is cleared along with the
    // rejection.
    if (event->key() == Qt::Key_Escape) {
        CancelClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---------------------------------------------------------------------------
// The caller's side

void VidProektRabotApply(const TfmVidProektRabot &window, TVidRabObject object)
{
    TCollProcentRasc *proc = nullptr;
    TCollKoefProc *lists = nullptr;
    std::function<void(int, const QString &)> deleteKoef;
    if (auto *rasc = std::get_if<TRascenkaParent *>(&object); rasc && *rasc) {
        proc = (*rasc)->Proc.get();
        lists = (*rasc)->KoefsProc.get();
        // The capture copies the pointer, not the line, so the object must still exist when the
        // loop at the end runs; it does, as the call happens inside this function.
        deleteKoef = [line = *rasc](int id, const QString &guid) { line->DeleteKoefProc(id, guid); };
    } else if (auto *smeta = std::get_if<TSmetaDocument *>(&object); smeta && *smeta) {
        proc = (*smeta)->Proc.get();
        lists = (*smeta)->KoefProc.get();
        deleteKoef = [doc = *smeta](int id, const QString &guid) { doc->DeleteKoefProc(id, guid); };
    } else if (auto *manual = std::get_if<TRascenkaManual *>(&object); manual && *manual) {
        proc = (*manual)->Proc.get();
        lists = (*manual)->KoefsProc.get();
        deleteKoef = [line = *manual](int id, const QString &guid) { line->DeleteKoefProc(id, guid); };
    } else if (auto *proj = std::get_if<TCollSmetaDocument *>(&object); proj && *proj) {
        proc = (*proj)->Proc.get();
        lists = (*proj)->KoefProc.get();
        deleteKoef = [p = *proj](int id, const QString &guid) { p->DeleteKoefProc(id, guid); };
    } else {
        return;
    }
    // An object that has no percentages or coefficient collection of its own is skipped for that
    // part; none is created for it.
    if (proc && window.Proc())
        proc->AssignFrom(*window.Proc());
    if (lists)
        lists->AssignFrom(window.KoefProc());
    for (const auto &[guid, id] : window.KoefDelList())
        deleteKoef(id, guid);
}

bool VidProektRabotDlg(QWidget *owner, TVidRabotMode mode, int lang, int stage, const QString &number,
                       const QString &basis, const QString &name, double sum, int decimals, TVidRabObject object,
                       int methodType)
{
    // Without an owner the active window becomes the parent, so the dialog still opens above the
    // window in use.
    TfmVidProektRabot window(owner ? owner : QApplication::activeWindow(), mode, lang);
    window.LoadProcent(stage, number, basis, name, sum, decimals, object, methodType);
    window.exec();
    // Apply decides and not the result of exec. The window lives on the stack and owns the working
    // data, so the result has to be handed over before this function returns.
    if (!window.Apply)
        return false;
    VidProektRabotApply(window, object);
    return true;
}

bool VidProektRabotDocDlg(QWidget *owner, TSmetaDocument *smeta, TCollSmetaDocument &project, int lang)
{
    // In vrmEditRasc the composition command and the select-all button are available; in
    // vrmEditDoc both are hidden and the coefficients remain. The sum passed as 0 has no effect,
    // as LoadProcent does not use that argument.
    if (smeta)
        return VidProektRabotDlg(owner, smeta->get_TypeSmeta() == tdSMR ? vrmEditRasc : vrmEditDoc, lang,
                                 smeta->get_StadSmetaID(), smeta->get_Num(), QString(), smeta->get_Name(), 0,
                                 smeta->GetDigCount(), smeta, -1);
    return VidProektRabotDlg(owner, vrmEditDoc, lang, project.StadSmeta, project.Num, QString(), project.Name, 0,
                             project.FDigCount, &project, -1);
}
