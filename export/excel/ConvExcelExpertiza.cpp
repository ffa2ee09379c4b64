// The calculation of the cost of a state expertise as a portrait sheet laid
// out like its printed form; its phrases come from the provider the printer
// uses, with a line feed as the break.

#include "ConvExcelSheet.h"

#include "UClassDopzatrati.h"
#include "UClassPrintExpertiza.h"
#include "UClassSmeta.h"
#include "UClassSmetaExpertiza.h"
#include "Util.h"

void SmetaExpertizaExcel(TConvExcelContext &ctx, TSmetaDocumentExpertiza &smeta, TConvExcelSheet &x)
{
    TCollSmetaDocument &proj = *ctx.Proj;
    ctx.SmDoc = &smeta;
    ctx.PrintOpt = smeta.getCurrentPrintOpt();
    ctx.ProjLang = proj.LangPrn;
    // Index into the two-language names: 1 for print language 1, and 0 for every other value.
    const int L = ctx.ProjLang == 1 ? 1 : 0;
    const QString fmtPrn = GetFormatString(proj.FDigCount, false, false, true);
    const std::unique_ptr<TClassPrintExpertiza> p = CreateClassPrintExpertiza(&proj, &smeta, QStringLiteral("\n"));
    const TPrintDoc *opt = ctx.PrintOpt;
    const bool dog = opt && opt->IsDogovorPrice;

    ConvExcelPageSetup(*x.Sheet, false);
    x.Widths({4, 32, 38, 15});

    x.Height(1, 24);
    x.WrapOff(x.S(x.Put(0, 1, 3, 1, p->NameSmeta()), 3, 3, 12, 14, false));
    x.Height(2, 18);
    x.WrapOff(x.S(x.Put(0, 2, 3, 2,
                        p->DogStr() + QChar(' ') + p->DogNum() + QChar(' ') + p->FromStr() + QChar(' ') + p->DogDate()),
                  3, 3, 2, 10, false));
    x.Height(3, 18);
    x.S(x.Put(0, 3, 3, 3, p->ExpertizaWorkStr()), 3, 2, 2, 10, false);
    x.S(x.Put(0, 4, 3, 4, ConvExcelLines(p->ProjectName())), 3, 3, opt && opt->IsBoldNameDoc ? 11 : 2, 11, true);
    x.Height(5, 24);
    x.BottomEdge(x.WrapOff(x.S(x.Put(0, 5, 3, 5, p->IspStr()), 3, 2, 2, 10, false)));
    x.S(x.Put(0, 6, 3, 6, p->NamePodryad()), 3, 1, 2, 11, true);
    x.Height(7, 24);
    x.S(x.Put(0, 7, 3, 7, p->DBNStr()), 3, 3, 2, 11, false);
    x.S(x.Put(0, 8, 3, 8, p->SmetaSostavStr()), 3, 1, 2, 10, false);

    for (int c = 0; c < 4; ++c) {
        x.S(x.Put(c, 10, ctx.Caption(HeaderTextSMR, 4, c)), 3, 1, 2, 9, true);
        x.S(x.Put(c, 11, c + 1), 3, 1, 2, 9, true);
    }

    // Formatted once, because the same factor is printed both in the explanation of row 12 and in
    // the coefficient row 13.
    const QString val = FormatFloat(QStringLiteral("0.00"), smeta.Val);
    QString explanation = p->CostSMRStr() + smeta.get_SummaSMR() + QChar('\n') + p->CostOborydStr() + smeta.get_Oborud() +
                          QChar('\n') + p->CostSMRTotalStr() + QChar('\n') + smeta.CostSmrTotalRashet() + QChar('=') +
                          smeta.get_CostSmrTotal() + QChar('\n') + p->BoundarySMRStr() + smeta.GetBoundaryStr() +
                          QChar('\n') + p->BoundaryExpertizaStr() + smeta.GetValueStr();
    // The coefficient formula is optional: when it is empty the explanation ends with the boundary
    // values. Otherwise a formula such as A*B is put in brackets and followed by the factor,
    // giving (A*B) * val and the closing phrase.
    const QString raschetK = smeta.GetRaschetK();
    if (!raschetK.isEmpty())
        explanation += QChar('\n') + p->SmetaRashetStr() + QChar('\n') + p->RaschetFormula() + QChar('\n') +
                       QStringLiteral(" (") + raschetK + QChar(')') + QStringLiteral(" * ") + val + p->Koef08ValueStr();
    x.S(x.Put(0, 12, QStringLiteral("1")), 20, 0);
    x.S(x.Put(1, 12, p->CostSmetaStr()), 0, 0);
    x.S(x.Put(2, 12, explanation), 0, 0);
    x.S(x.Put(3, 12, FormatFloat(fmtPrn, smeta.FSummaBezKoeff)), 11, 0);
    x.S(x.Put(0, 13, QStringLiteral("2")), 20, 0);
    x.S(x.Put(1, 13, p->KoefStr()), 0, 0);
    x.S(x.Put(2, 13,
              p->KoefStadiiStr() + QChar('\n') + p->TypeCalcStr() + QStringLiteral(" = ") + val + QChar('\n') +
                  p->Koef08Str()),
        0, 0);
    x.S(x.Put(3, 13, QString()), 11, 0);

    x.Row = 14;
    // Writes one cost line at the cursor and moves the cursor on, so the order of calls is the
    // order of rows.
    auto line = [&](const TDopZatrati &dz, const QString &name) {
        const int y = x.Row;
        // Added to the font code of a cell: 2 becomes 12 and 1 becomes 11 in a bold line.
        const int bold = dz.FormatBold ? 10 : 0;
        x.Height(y, x.HeightOf(y) + 6);
        x.S(x.At(0, y), 1, 1, 1, 9, true);
        x.S(x.Put(1, y, name), dz.AlignRight ? 2 : 1, 3, 2 + bold, 9, true);
        if (dz.IsPrint) {
            x.S(x.Put(2, y, ConvExcelFormula(dz.FormulaDig)), 1, 3, 1 + bold, 9, true);
        } else {
            x.S(x.At(2, y), 1, 3, 1, 9, true);
        }
        x.S(x.Put(3, y, FormatFloat(fmtPrn, dz.Value)), 2, 3, 1 + bold, 9, true);
        ++x.Row;
    };
    if (smeta.Rasch)
        for (int i = 0; i < smeta.Rasch->Count(); ++i) {
            const TDopZatrati *dz = smeta.Rasch->Item(i);
            // A zero amount hides a line only if the line has a variable name. A line whose name
            // is empty or blank stays even at zero.
            if (dz && !(dz->Value == 0 && !dz->NameVar().trimmed().isEmpty()))
                line(*dz, dz->Name[L]);
        }
    if (proj.DopZat)
        for (int i = 0; i < proj.DopZat->Count(); ++i) {
            const TDopZatrati *dz = proj.DopZat->Item(i);
            // Zero is no reason to skip here, unlike in the loop above: a project cost is printed
            // whenever both flags are set.
            if (!dz || !dz->IsCalc || !dz->IsLocSmt)
                continue;
            line(*dz, ConvExcelProjectDopZatName(ctx, *dz, dog));
        }
    // The row after the last cost line. It is kept apart from x.Row, so the three closing texts
    // have fixed distances from the table's end however many lines were printed.
    const int Y = x.Row;
    x.WrapOff(x.S(x.Put(1, Y + 1,
                        ConvExcelTotalInWords(ctx, p->AllSmetaStr(), FormatFloat(fmtPrn, proj.FSummaAll), proj.FSummaAll)),
                  0, 10));
    x.S(x.Put(1, Y + 2, 3, Y + 2, p->PrimStr()), 1, 3, 2, 11, false);
    x.S(x.Put(1, Y + 3, 3, Y + 3, smeta.Prim), 1, 3, 2, 11, false);

    // Row Y + 4 stays empty between the notes and the signatures.
    x.Row = Y + 5;
    x.Signatures([&x](int y, const QString &dolg, const QString &name) {
        x.S(x.Put(0, y, 1, y, dolg), 1, 2, 2, 9, false);
        x.WrapOff(x.S(x.Put(2, y, QString(16, QChar('_')) + QString(25, QChar(' ')) + name), 1, 2, 2, 9, false));
    });
    // The seal one row below the signatures, the date two rows below that.
    x.SealAndDate(
        [&x](int y, const QString &left, const QString &right) {
            x.Height(y, 24);
            x.WrapOff(x.S(x.Put(0, y, 1, y, left), 3, 10));
            x.WrapOff(x.S(x.Put(2, y, right), 3, 10));
        },
        [&x](int y, const QString &left, const QString &right) {
            x.Height(y, 24);
            x.WrapOff(x.S(x.Put(0, y, 1, y, left), 3, 10));
            x.WrapOff(x.S(x.S(x.Put(2, y, right), 3, 10), 1, 2, 2, 10, false));
        });
}
