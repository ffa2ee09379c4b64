#include "UPrintDogCena.h"

#include "ClassPrintDogCena.h"
#include "UClassDogovorCena.h"
#include "UClassLogFile.h"
#include "UClassSmeta.h"
#include "UProjectDogovorCena.h"

#include <exception>

TPrintDocDogovorPriceProc PrintDocDogovorPrice;

TDogCenaPreview &DogCenaPreview()
{
    static TDogCenaPreview preview;
    return preview;
}

namespace {

// Puts the project's own contract price back and calculates the documents
// with it again; an error of that calculation is logged, never thrown
// from here.
class TDogCenaRestore {
public:
    TDogCenaRestore(TCollSmetaDocument &proj, std::unique_ptr<TDogovorCena> kept)
        : FProj(proj), FKept(std::move(kept))
    {
    }
    ~TDogCenaRestore()
    {
        FProj.DogovorCena = std::move(FKept);
        try {
            FProj.CalcDocument(nullptr, nullptr, false);
        } catch (const std::exception &e) {
            if (LogFile)
                LogFile->Write(QStringLiteral("PrintDocDogovorPriceOn: ") + QString::fromUtf8(e.what()));
        }
    }
    TDogCenaRestore(const TDogCenaRestore &) = delete;
    TDogCenaRestore &operator=(const TDogCenaRestore &) = delete;

private:
    TCollSmetaDocument &FProj;
    std::unique_ptr<TDogovorCena> FKept;
};

} // namespace

void PrintDocDogovorPriceOn(QWidget *owner, TCollSmetaDocument &proj, const TNalog *nalog, const TDogovorCena &dc)
{
    // The project's own object is kept as it is (not copied through its
    // stream, which would leave the preview's sums in it).
    TDogCenaRestore restore(proj, std::move(proj.DogovorCena));
    proj.DogovorCena = CreateDogovorCena(proj.FTypeDC);
    proj.DogovorCena->AssignFrom(dc, nalog);
    CalcDogovorCenaByRule(proj, nullptr, nullptr, nullptr, true);
    proj.CalcDocument(nullptr, nullptr, true);
    if (const TDogCenaPreview &preview = DogCenaPreview())
        preview(owner, CreateClassPrintDogCena(&proj, nullptr));
}
