// A report run: the bands of the template printed row by row onto sheets.
//
// Sheets are filled from the top. A band is laid out (events, texts,
// stretching) before it is placed; a band that does not fit the rest of the
// sheet goes whole to the next sheet, and only a band taller than a sheet's
// data area is split, at the line boundaries of its memos. Runs of bands
// that should stay together (a header with the first row under it, a row
// kept together with its details) are remembered as units: when a band of
// a unit overflows and the unit did not begin the sheet's data area, the
// bands of the unit already placed move to the next sheet with it.
#include "RepInternal.h"

#include "Translation.h"

#include <algorithm>
#include <cmath>
#include <optional>

using rep_detail::ExprText;
using rep_detail::ExprTruth;
using rep_detail::TExprNode;
using rep_detail::TMemoText;
using rep_detail::TTemplateBand;
using rep_detail::TTemplateObject;

namespace {

// Lengths closer than this are equal (far below anything printed).
constexpr double RepEps = 1e-6;

// A sheet whose headers leave less room than this for data cannot hold a
// line of text: the run stops instead of adding sheets without end.
constexpr double RepMinDataHeight = 1;

// The style tags a memo's data may carry: the whole text wrapped in them
// gives the memo their style; every such tag is taken out of the text.
void RepApplyStyleTags(QString &text, TReportFont &font)
{
    static const struct {
        QLatin1String Open;
        QLatin1String Close;
        bool TReportFont::*Style;
    } tags[] = {{QLatin1String("<u>"), QLatin1String("</u>"), &TReportFont::Underline},
                {QLatin1String("<b>"), QLatin1String("</b>"), &TReportFont::Bold},
                {QLatin1String("<i>"), QLatin1String("</i>"), &TReportFont::Italic}};
    QString whole = text.trimmed();
    for (bool found = true; found;) {
        found = false;
        for (const auto &tag : tags)
            if (whole.startsWith(tag.Open, Qt::CaseInsensitive) && whole.endsWith(tag.Close, Qt::CaseInsensitive) &&
                whole.size() >= tag.Open.size() + tag.Close.size()) {
                font.*tag.Style = true;
                whole = whole.mid(tag.Open.size(), whole.size() - tag.Open.size() - tag.Close.size()).trimmed();
                found = true;
            }
    }
    for (const auto &tag : tags) {
        text.remove(tag.Open, Qt::CaseInsensitive);
        text.remove(tag.Close, Qt::CaseInsensitive);
    }
}

} // namespace

namespace rep_detail {

// Thrown inside a run when Terminate asks it to stop.
struct TRepTerminated {};

// A band laid out and ready to be placed: objects relative to its top.
// What is left of a band split across sheets keeps each memo's lines whole
// and only where its rest begins (FirstLine, by object; empty: all from the
// first line), so that splitting a long memo costs the lines placed, not
// the lines left, on every sheet; the rest's lines and text are cut when it
// is placed.
struct TRepLaidBand {
    TBandKind Kind = TBandKind::MasterData;
    TBandKind ChainKind = TBandKind::MasterData;
    QString Name;
    double Height = 0;
    std::vector<TReportObject> Objects;
    std::vector<qsizetype> FirstLine;

    qsizetype First(size_t i) const { return FirstLine.empty() ? 0 : FirstLine[i]; }
    // The object with the lines before its first one dropped.
    TReportObject Placed(size_t i) const
    {
        TReportObject o = Objects[i];
        if (const qsizetype first = First(i); first > 0) {
            o.Lines = o.Lines.mid(first);
            o.Text = o.Lines.join(QLatin1Char('\n'));
        }
        return o;
    }
};

// How a band is placed: in the flow of the data area (it may move to the
// next sheet or be split), at the current position without any check (the
// headers at the top of a sheet), or at the foot of the sheet.
enum class TRepPlace : uint8_t { Flow, Top, Foot };

// Bands placed since a unit began, on the sheet where it began.
struct TRepUnit {
    int Page = -1;
    size_t Band = 0;
    double Y = 0;
    bool Movable = true;
};

} // namespace rep_detail

using rep_detail::TRepLaidBand;
using rep_detail::TRepPlace;
using rep_detail::TRepTerminated;
using rep_detail::TRepUnit;

class TReportRun : public rep_detail::IExprScope {
public:
    TReportRun(TReport &report, ITextMeasurer &measurer, TPreparedPages &pages)
        : R(report), M(measurer), P(pages)
    {
        for (TUserDataSet *ds : R.FDataSets) {
            const QString user = (ds->UserName.isEmpty() ? ds->Name : ds->UserName).trimmed().toCaseFolded();
            if (!FDataSets.contains(user))
                FDataSets.insert(user, ds);
        }
    }

    int PageIndex() const { return FPageIndex; }
    void RequestNewPage() { FNewPagePending = true; }
    void Terminate() { FTerminated = true; }

    bool Run()
    {
        if (R.OnBeginDoc)
            R.OnBeginDoc();
        bool complete = true;
        try {
            for (const auto &page : R.FPages)
                RunPage(*page);
        } catch (const TRepTerminated &) {
            complete = false;
            if (FPageIndex >= 0 && FPageOpen)
                EndPage();
        }
        if (R.OnEndDoc)
            R.OnEndDoc();
        return complete;
    }

    // --- Names of expressions.
    QVariant NameValue(const TExprNode &node) override
    {
        if (node.Folded == QLatin1String("page"))
            return FPageIndex + 1;
        const auto it = R.FVariables.constFind(node.Folded);
        if (it != R.FVariables.constEnd())
            return it.value();
        return R.OnGetValue ? R.OnGetValue(node.Name) : QVariant();
    }

    QVariant FieldValue(const TExprNode &node) override
    {
        TUserDataSet *ds = FDataSets.value(node.Folded);
        if (!ds)
            ds = R.FindDataSet(node.Name);
        if (!ds || !HasField(ds, node.FieldFolded) || ds->RecNo < 0 || ds->RecNo >= ds->RangeEndCount ||
            !ds->OnGetValue)
            return QVariant();
        return ds->OnGetValue(*ds, node.Field);
    }

private:
    bool HasField(TUserDataSet *ds, const QString &folded)
    {
        auto it = FFields.find(ds);
        if (it == FFields.end()) {
            QSet<QString> fields;
            for (const QString &f : ds->Fields)
                fields.insert(f.trimmed().toCaseFolded());
            it = FFields.insert(ds, fields);
        }
        return it.value().contains(folded);
    }

    const TReportPage::TBands &Bands() const { return *FPage->Bands; }
    TPreparedPage &Sheet() { return P.Page(FPageIndex); }
    // Something other than the sheet's headers is placed on it.
    bool HasContent() const { return FY > FDataTop + RepEps; }

    // --- Pages.
    void RunPage(const TReportPage &page)
    {
        FPage = &page;
        FFirstSheet = true;
        FReprint.clear();
        FUnits.clear();
        StartPage();
        for (const auto &master : Bands().Masters)
            RunDataBand(*master);
        if (Bands().ReportSummary)
            PrintBand(*Bands().ReportSummary, TBandKind::ReportSummary, nullptr, TRepPlace::Flow);
        EndPage();
    }

    void StartPage()
    {
        TPreparedPage sheet;
        sheet.Format = FPage->Format;
        // Mirrored margins swap on the even sheets of the prepared pages.
        if (sheet.Format.MirrorMargins && (P.Count() + 1) % 2 == 0)
            std::swap(sheet.Format.LeftMargin, sheet.Format.RightMargin);
        P.Pages().push_back(std::move(sheet));
        FPageIndex = P.Count() - 1;
        FPageOpen = true;
        const TPageFormat &f = Sheet().Format;
        FLeft = f.LeftMargin;
        FWidth = f.Width - f.LeftMargin - f.RightMargin;
        FY = f.TopMargin;
        FPageBottom = f.Height - f.BottomMargin;
        FBottom = FPageBottom;
        const bool first = FFirstSheet;
        FFirstSheet = false;
        FFooterHere = Bands().PageFooter && (!first || Bands().PageFooter->PrintOnFirstPage);
        if (FFooterHere)
            FBottom -= Bands().PageFooter->Height;
        if (Bands().ColumnFooter)
            FBottom -= Bands().ColumnFooter->Height;
        FDataTop = FY;
        if (Bands().PageHeader && (!first || Bands().PageHeader->PrintOnFirstPage))
            PrintHeader(*Bands().PageHeader, nullptr);
        if (first && Bands().ReportTitle)
            PrintHeader(*Bands().ReportTitle, nullptr);
        if (Bands().ColumnHeader)
            PrintHeader(*Bands().ColumnHeader, nullptr);
        for (const TReprint &header : std::vector<TReprint>(FReprint))
            PrintHeader(*header.Band, header.DataSet);
        FDataTop = FY;
    }

    // A band at the top of a sheet. One that runs past the sheet's data
    // area would lose what does not fit: the template is refused instead,
    // the band named.
    void PrintHeader(const TTemplateBand &band, TUserDataSet *ds)
    {
        PrintBand(band, band.Kind, ds, TRepPlace::Top);
        if (FY > FBottom + RepEps)
            throw TReportError(Tr(QStringLiteral("%1: полоса %2 не помещается на странице"))
                                   .arg(R.FileName, BandLabel(band)));
    }

    // The band's name, else the element it is written as.
    static QString BandLabel(const TTemplateBand &band)
    {
        if (!band.Name.isEmpty())
            return QLatin1Char('"') + band.Name + QLatin1Char('"');
        return QLatin1Char('<') + BandKindName(band.Kind) + QLatin1Char('>');
    }

    void EndPage()
    {
        if (Bands().ColumnFooter)
            PrintBand(*Bands().ColumnFooter, TBandKind::ColumnFooter, nullptr, TRepPlace::Top);
        if (FFooterHere)
            PrintBand(*Bands().PageFooter, TBandKind::PageFooter, nullptr, TRepPlace::Foot);
        FPageOpen = false;
        if (R.OnProgress)
            R.OnProgress(P.Count());
    }

    void Break()
    {
        EndPage();
        StartPage();
    }

    // --- Data bands.
    void RunDataBand(const TTemplateBand &db)
    {
        TUserDataSet *ds = nullptr;
        if (!db.DataSet.isEmpty()) {
            ds = FDataSets.value(db.DataSet.toCaseFolded());
            if (!ds)
                ds = R.FindDataSet(db.DataSet);
            if (!ds)
                throw TReportError(Tr(QStringLiteral("%1: у полосы \"%2\" нет набора данных \"%3\""))
                                       .arg(R.FileName, db.Name, db.DataSet));
        }
        const auto count = [&] { return ds ? ds->RangeEndCount : 1; };
        if (count() <= 0)
            return;
        const size_t groups = db.Groups.size();
        std::vector<QVariant> groupValues(groups);
        int r = 0;
        for (; r < count(); ++r) {
            if (FTerminated)
                throw TRepTerminated();
            if (ds)
                ds->RecNo = r;
            // The first group whose condition changes with this row.
            size_t changed = groups;
            std::vector<QVariant> values(groups);
            for (size_t g = 0; g < groups; ++g) {
                values[g] = db.Groups[g]->Condition.Evaluate(*this);
                if (changed == groups && (r == 0 || !SameValue(values[g], groupValues[g])))
                    changed = g;
            }
            if (r > 0 && changed < groups) {
                if (ds)
                    ds->RecNo = r - 1;
                CloseGroups(db, changed, ds);
                if (ds)
                    ds->RecNo = r;
            }
            const bool headers = (r == 0 && db.Header) || changed < groups;
            std::optional<size_t> unit;
            if (headers || db.KeepTogether)
                unit = OpenUnit();
            if (r == 0 && db.Header)
                PrintBand(*db.Header, TBandKind::DataHeader, ds, TRepPlace::Flow);
            for (size_t g = changed; g < groups; ++g) {
                groupValues[g] = values[g];
                PrintBand(*db.Groups[g], TBandKind::GroupHeader, ds, TRepPlace::Flow);
            }
            PrintBand(db, db.Kind, ds, TRepPlace::Flow);
            // Headers go on at the top of new sheets once a row stands
            // under them.
            if (r == 0 && db.Header && db.Header->Reprint)
                FReprint.push_back({db.Header.get(), ds});
            for (size_t g = changed; g < groups; ++g)
                if (db.Groups[g]->Reprint)
                    FReprint.push_back({db.Groups[g].get(), ds});
            if (unit && !db.KeepTogether)
                CloseUnit(*unit);
            for (const auto &detail : db.Details)
                RunDataBand(*detail);
            if (unit)
                CloseUnit(*unit);
        }
        if (ds)
            ds->RecNo = std::max(0, r - 1);
        CloseGroups(db, 0, ds);
        if (db.Header)
            DropReprint(db.Header.get());
        if (db.Footer)
            PrintBand(*db.Footer, TBandKind::DataFooter, ds, TRepPlace::Flow);
    }

    // Group footers from the innermost group out to `from`.
    void CloseGroups(const TTemplateBand &db, size_t from, TUserDataSet *ds)
    {
        for (size_t g = db.Groups.size(); g-- > from;) {
            DropReprint(db.Groups[g].get());
            if (db.Groups[g]->Footer)
                PrintBand(*db.Groups[g]->Footer, TBandKind::GroupFooter, ds, TRepPlace::Flow);
        }
    }

    static bool SameValue(const QVariant &a, const QVariant &b)
    {
        return a.typeId() == b.typeId() ? a == b : ExprText(a) == ExprText(b);
    }

    void DropReprint(const TTemplateBand *band)
    {
        FReprint.erase(std::remove_if(FReprint.begin(), FReprint.end(), [&](const TReprint &r) { return r.Band == band; }),
                       FReprint.end());
    }

    // --- Units.
    size_t OpenUnit()
    {
        FUnits.push_back({FPageIndex, Sheet().Bands.size(), FY, true});
        return FUnits.size() - 1;
    }

    void CloseUnit(size_t unit)
    {
        if (unit < FUnits.size())
            FUnits.resize(unit);
    }

    // Moves the outermost unit that began on this sheet below other content
    // to the next sheet; false when there is none.
    bool MoveUnit()
    {
        size_t i = 0;
        for (; i < FUnits.size(); ++i)
            if (FUnits[i].Movable && FUnits[i].Page == FPageIndex && FUnits[i].Y > FDataTop + RepEps)
                break;
        if (i == FUnits.size())
            return false;
        const TRepUnit unit = FUnits[i];
        auto &bands = Sheet().Bands;
        std::vector<TPreparedBand> moved(std::make_move_iterator(bands.begin() + ptrdiff_t(unit.Band)),
                                         std::make_move_iterator(bands.end()));
        bands.erase(bands.begin() + ptrdiff_t(unit.Band), bands.end());
        const double oldLeft = FLeft;
        const double extent = FY - unit.Y;
        FY = unit.Y;
        Break();
        const double newY = FY;
        const size_t newBand = Sheet().Bands.size();
        const bool fits = extent <= FBottom - FY + RepEps;
        for (TPreparedBand &band : moved) {
            if (!fits && HasContent() && band.Height > FBottom - FY + RepEps)
                Break();
            ShiftBand(band, FLeft - oldLeft, (fits ? newY + (band.Top - unit.Y) : FY) - band.Top);
            FY = band.Top + band.Height;
            Sheet().Bands.push_back(std::move(band));
        }
        // The units moved stay where they now begin: moving an inner one
        // again would leave the outer one's first bands alone on a sheet.
        for (size_t j = i; j < FUnits.size(); ++j) {
            FUnits[j].Page = FPageIndex;
            FUnits[j].Band = newBand + (FUnits[j].Band - unit.Band);
            FUnits[j].Y = newY + (FUnits[j].Y - unit.Y);
            FUnits[j].Movable = false;
        }
        return true;
    }

    static void ShiftBand(TPreparedBand &band, double dx, double dy)
    {
        band.Left += dx;
        band.Top += dy;
        for (TReportObject &o : band.Objects) {
            o.Left += dx;
            o.Top += dy;
        }
    }

    // --- Printing one band.
    // Prints the band (and its children); false when it was left invisible.
    bool PrintBand(const TTemplateBand &tb, TBandKind chainKind, TUserDataSet *ds, TRepPlace place)
    {
        if (FTerminated && place == TRepPlace::Flow)
            throw TRepTerminated();
        TPrintBand band;
        band.Kind = tb.Kind;
        band.Name = tb.Name;
        band.Width = FWidth;
        band.Height = tb.Height;
        band.DataSet = ds;
        band.Visible = tb.VisibleExpr.IsEmpty() || ExprTruth(tb.VisibleExpr.Evaluate(*this));
        band.Objects.reserve(tb.Objects.size());
        for (const TTemplateObject &t : tb.Objects) {
            band.Objects.push_back(t.Object);
            TReportObject &o = band.Objects.back();
            if (!o.Style.isEmpty())
                if (const TReportStyle *style = R.FindStyle(o.Style))
                    o.Font = style->Font;
        }
        if (R.OnBeforePrintBand)
            R.OnBeforePrintBand(band);
        for (const QString &name : tb.Functions) {
            const auto fn = R.FFunctions.constFind(name.toCaseFolded());
            if (fn == R.FFunctions.constEnd())
                throw TReportError(Tr(QStringLiteral("%1: полоса \"%2\" вызывает неизвестную функцию %3"))
                                       .arg(R.FileName, tb.Name, name));
            fn.value()(band);
        }
        if (!band.Visible)
            return false;
        const bool sameObjects = band.Objects.size() == tb.Objects.size();
        for (size_t i = 0; i < band.Objects.size(); ++i) {
            TReportObject &o = band.Objects[i];
            if (sameObjects && !tb.Objects[i].VisibleExpr.IsEmpty())
                o.Visible = o.Visible && ExprTruth(tb.Objects[i].VisibleExpr.Evaluate(*this));
            if (o.Visible && R.OnBeforePrintObject)
                R.OnBeforePrintObject(band, o);
        }

        TRepLaidBand laid = Layout(tb, band, sameObjects);
        laid.ChainKind = chainKind;
        switch (place) {
        case TRepPlace::Flow:
            PlaceFlow(laid, tb.StartNewPage);
            break;
        case TRepPlace::Top: {
            const double height = laid.Height;
            Emit(std::move(laid), FY);
            FY += height;
            break;
        }
        case TRepPlace::Foot:
            Emit(std::move(laid), FPageBottom - laid.Height);
            break;
        }
        if (R.OnAfterPrintBand)
            R.OnAfterPrintBand(band);
        if (FNewPagePending && place == TRepPlace::Flow) {
            FNewPagePending = false;
            Break();
        }
        if (tb.Child)
            PrintBand(*tb.Child, chainKind, ds, place);
        return true;
    }

    // Texts evaluated and broken into lines; memos and band stretched.
    TRepLaidBand Layout(const TTemplateBand &tb, TPrintBand &band, bool sameObjects)
    {
        TRepLaidBand laid;
        laid.Kind = band.Kind;
        laid.Name = band.Name;
        double height = band.Height;
        laid.Objects.reserve(band.Objects.size());
        for (size_t i = 0; i < band.Objects.size(); ++i) {
            TReportObject &o = band.Objects[i];
            if (!o.Visible)
                continue;
            if (o.IsMemo()) {
                if (R.FontFaceRule)
                    o.Font.Name = R.FontFaceRule(o.Font.Name);
                const TTemplateObject *t = sameObjects ? &tb.Objects[i] : nullptr;
                const QString source = o.Text;
                const TMemoText compiled = t && t->Object.Text == source ? TMemoText() : TMemoText::Compile(source);
                const TMemoText &memoText = t && t->Object.Text == source ? t->Text : compiled;
                if (o.Format.isEmpty() || !R.FormatNumber) {
                    o.Text = memoText.Evaluate(*this);
                } else {
                    // Numbers in the memo's display pattern, other values as
                    // they are.
                    o.Text = memoText.Evaluate(*this, [&](const QVariant &value) {
                        const int type = value.typeId();
                        const bool number = type == QMetaType::Double || type == QMetaType::Float ||
                                            type == QMetaType::Int || type == QMetaType::LongLong;
                        return number ? R.FormatNumber(value.toDouble(), o.Format) : ExprText(value);
                    });
                }
                if (o.StyleTags)
                    RepApplyStyleTags(o.Text, o.Font);
                o.Lines = WrapText(M, o.Font, o.Text, o.Width - 2 * o.GapX, o.WordWrap);
                o.LinePitch = M.LineHeight(o.Font) + o.LineSpacing;
                if (o.Stretch != TStretch::None) {
                    o.Height = std::max(o.Height, TextHeight(o));
                    height = std::max(height, o.Bottom());
                }
            }
            laid.Objects.push_back(o);
        }
        for (TReportObject &o : laid.Objects)
            if (o.IsMemo() && o.Stretch == TStretch::Max)
                o.Height = std::max(o.Height, height - o.Top);
        laid.Height = height;
        return laid;
    }

    static double TextHeight(const TReportObject &memo, qsizetype firstLine = 0)
    {
        const qsizetype lines = memo.Lines.size() - firstLine;
        return lines <= 0 ? 0 : lines * memo.LinePitch + 2 * memo.GapY;
    }

    void Emit(TRepLaidBand &&laid, double top)
    {
        TPreparedBand band;
        band.Kind = laid.Kind;
        band.ChainKind = laid.ChainKind;
        band.Name = laid.Name;
        band.Left = FLeft;
        band.Top = top;
        band.Width = FWidth;
        band.Height = laid.Height;
        if (laid.FirstLine.empty()) {
            band.Objects = std::move(laid.Objects);
        } else {
            band.Objects.reserve(laid.Objects.size());
            for (size_t i = 0; i < laid.Objects.size(); ++i)
                band.Objects.push_back(laid.Placed(i));
        }
        for (TReportObject &o : band.Objects) {
            o.Left += FLeft;
            o.Top += top;
        }
        Sheet().Bands.push_back(std::move(band));
    }

    void PlaceFlow(TRepLaidBand &laid, bool startNewPage)
    {
        if (startNewPage && HasContent())
            Break();
        while (true) {
            const double avail = FBottom - FY;
            if (laid.Height <= avail + RepEps) {
                const double height = laid.Height;
                Emit(std::move(laid), FY);
                FY += height;
                return;
            }
            if (MoveUnit())
                continue;
            // A band that fits a sheet's data area goes whole to the next
            // sheet; a taller one is split here.
            if (laid.Height <= FBottom - FDataTop + RepEps && HasContent()) {
                Break();
                continue;
            }
            if (!HasContent() && avail < RepMinDataHeight)
                throw TReportError(Tr(QStringLiteral("%1: заголовки страницы не оставляют места для данных"))
                                       .arg(R.FileName));
            TRepLaidBand rest;
            if (!Split(laid, avail, !HasContent(), rest)) {
                Break();
                continue;
            }
            const double height = laid.Height;
            Emit(std::move(laid), FY);
            FY += height;
            Break();
            laid = std::move(rest);
        }
    }

    // Cuts the band at `cut` (from its top): what lies above stays in
    // `band`, the rest goes to `rest`, a memo across the cut keeping the
    // lines that end above it. False when nothing would stay above, unless
    // `force`, which keeps at least one line of every memo across the cut.
    static bool Split(TRepLaidBand &band, double cut, bool force, TRepLaidBand &rest)
    {
        rest = TRepLaidBand();
        rest.Kind = band.Kind;
        rest.ChainKind = band.ChainKind;
        rest.Name = band.Name;
        std::vector<TReportObject> above;
        bool content = false;
        double restHeight = band.Height - cut;
        for (size_t i = 0; i < band.Objects.size(); ++i) {
            const TReportObject &o = band.Objects[i];
            const qsizetype first = band.First(i);
            if (o.Bottom() <= cut + RepEps) {
                above.push_back(band.Placed(i));
                content = true;
                continue;
            }
            if (o.Top >= cut - RepEps) {
                TReportObject b = o;
                b.Top -= cut;
                rest.Objects.push_back(b);
                rest.FirstLine.push_back(first);
                continue;
            }
            TReportObject a = o;
            TReportObject b = o;
            qsizetype restFirst = first;
            if (o.IsLine()) {
                // A line across the cut: both pieces of it, along its run.
                const double t = (cut - o.Top) / o.Height;
                a.Height = cut - o.Top;
                a.Width = o.Width * t;
                b.Left = o.Left + a.Width;
                b.Top = 0;
                b.Width = o.Width - a.Width;
                b.Height = o.Bottom() - cut;
                content = true;
            } else {
                const qsizetype total = o.Lines.size() - first;
                qsizetype keep = 0;
                if (o.LinePitch > 0)
                    keep = qsizetype(std::floor((cut - o.Top - o.GapY + RepEps) / o.LinePitch));
                keep = std::clamp<qsizetype>(keep, 0, total);
                if (force && keep == 0 && total > 0)
                    keep = 1;
                if (keep > 0)
                    content = true;
                a.Lines = o.Lines.mid(first, keep);
                a.Text = a.Lines.join(QLatin1Char('\n'));
                a.Height = cut - o.Top;
                a.Frame.Bottom = false;
                a.VAlign = TVAlign::Top;
                // The rest shares the lines; its text is made when placed.
                restFirst = first + keep;
                b.Top = 0;
                b.Height = std::max(o.Bottom() - cut, TextHeight(b, restFirst));
                b.Frame.Top = false;
                b.VAlign = TVAlign::Top;
            }
            restHeight = std::max(restHeight, b.Bottom());
            above.push_back(std::move(a));
            rest.Objects.push_back(std::move(b));
            rest.FirstLine.push_back(restFirst);
        }
        if (!content && !force)
            return false;
        band.Objects = std::move(above);
        band.FirstLine.clear();
        band.Height = cut;
        rest.Height = restHeight;
        return true;
    }

    struct TReprint {
        const TTemplateBand *Band;
        TUserDataSet *DataSet;
    };

    TReport &R;
    ITextMeasurer &M;
    TPreparedPages &P;
    QHash<QString, TUserDataSet *> FDataSets;
    QHash<TUserDataSet *, QSet<QString>> FFields;
    const TReportPage *FPage = nullptr;
    int FPageIndex = -1;
    bool FPageOpen = false;
    bool FFirstSheet = true;
    bool FFooterHere = false;
    bool FNewPagePending = false;
    bool FTerminated = false;
    double FLeft = 0;
    double FWidth = 0;
    double FY = 0;
    double FDataTop = 0;
    double FBottom = 0;
    double FPageBottom = 0;
    std::vector<TReprint> FReprint;
    std::vector<TRepUnit> FUnits;
};

bool TReport::PrepareReport(bool clearPrepared)
{
    if (FRun)
        throw TReportError(Tr(QStringLiteral("отчет уже строится")));
    if (FPages.empty())
        throw TReportError(Tr(QStringLiteral("шаблон отчета не загружен")));
    if (!FMeasurer)
        throw TReportError(Tr(QStringLiteral("не задано устройство для измерения текста")));
    const int before = FPrepared.Count();
    std::vector<TPreparedPage> saved;
    if (clearPrepared)
        saved.swap(FPrepared.Pages());
    TReportRun run(*this, *FMeasurer, FPrepared);
    FRun = &run;
    bool complete = false;
    try {
        complete = run.Run();
    } catch (...) {
        FRun = nullptr;
        if (clearPrepared)
            FPrepared.Pages().swap(saved);
        else
            FPrepared.Pages().resize(size_t(before));
        throw;
    }
    FRun = nullptr;
    FPrepared.SetMeasurer(FMeasurer);
    return complete;
}

int TReport::CurrentPageIndex() const
{
    return FRun ? FRun->PageIndex() : -1;
}

void TReport::NewPage()
{
    if (FRun)
        FRun->RequestNewPage();
}

void TReport::Terminate()
{
    if (FRun)
        FRun->Terminate();
}
