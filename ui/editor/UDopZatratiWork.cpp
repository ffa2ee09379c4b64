/*
 * Works on its own copy of a list of cost lines, so the source list stays untouched while lines
 * are added, deleted or replaced. The mode set at construction decides which automatic lines are
 * kept up and which template kind is accepted. Adding, deleting, clearing, replacing tax lines and
 * loading a template set Modify; KeepTotalLine does not touch it. The free functions tie a mode to
 * its template mask, title and refusal text, which saving and loading draw on.
 */
#include "UDopZatratiWork.h"

#include "Translation.h"
#include "UTemplateFile.h"

uint16_t DopZatTemplateMask(TDopZatMode mode)
{
    return mode == dzmProject ? tmplNalog : tmplDopZatSmeta;
}

QString DopZatTemplateTitle(TDopZatMode mode)
{
    return mode == dzmProject ? Tr(QStringLiteral("шаблон налогообложения"))
                              : Tr(QStringLiteral("шаблон начислений по смете"));
}

QString DopZatTemplateRefusal(uint16_t mask, TDopZatMode mode)
{
    // The mode's own kind leaves first, so the tests below see foreign kinds. In project mode 257
    // gives an empty text, 513 the estimate message and another number the general one.
    if (mask == DopZatTemplateMask(mode))
        return QString();
    if (mode == dzmProject && mask == tmplDopZatSmeta)
        return Tr(QStringLiteral("Данный файл является шаблоном начислений по смете!"));
    if (mode == dzmEstimate && mask == tmplNalog)
        return Tr(QStringLiteral("Данный файл является шаблоном начислений в проекте!"));
    return Tr(QStringLiteral("Данный файл не является шаблоном дополнительных затрат!"));
}

TDopZatratiWork::TDopZatratiWork(TDopZatMode mode, const TCollDopZatrati &source, int estimateType)
    : FMode(mode), FEstimateType(estimateType)
{
    FList.Assign(source);
}

void TDopZatratiWork::KeepTotalLine()
{
    if (FMode != dzmEstimate || FEstimateType == 3)
        return;
    // Either name counts as a total, so a list that carries the older one does not get a second
    // total line.
    const bool hasTotal = FList.GetIndexByNameVar(dzTotalLineVar) >= 0 ||
                          FList.GetIndexByNameVar(dzTotalLineVarOld) >= 0;
    if (FList.GetCount() > 0 && !hasTotal) {
        FList.AddVsego(DzTotalNameRu, DzTotalNameUa);
        return;
    }
    if (FList.GetCount() == 1 && hasTotal) {
        // The second name is tried when nothing was deleted under the first.
        if (!FList.DeleteByVarName(dzTotalLineVar))
            FList.DeleteByVarName(dzTotalLineVarOld);
    }
}

int TDopZatratiWork::AddLine(std::unique_ptr<TDopZatrati> line)
{
    Modify = true;
    // Kept before the move empties line: the steps below can shift positions, so the index to
    // return is looked up by object at the end.
    TDopZatrati *added = line.get();
    int place = FList.GetIndexByNameVar(dzResultLineVar);
    if (place < 0)
        place = FList.GetNalogIndex();
    FList.Insert(place < 0 ? 0 : place, std::move(line));
    if (FMode == dzmProject)
        FList.AddItogo(QString(), QString());
    if (FList.GetCount() == 1 && FList.GetIndexByNameVar(dzTotalLineVar) < 0)
        FList.AddVsego(DzTotalFirstNameRu, DzTotalFirstNameUa);
    return FList.GetIndexByObject(added);
}

bool TDopZatratiWork::CanDelete(int index) const
{
    const TDopZatrati *line = FList.GetItem(index);
    return line && line->NameVar() != dzTotalLineVar && line->NameVar() != dzTotalLineVarOld;
}

bool TDopZatratiWork::DeleteLine(int index)
{
    if (!CanDelete(index))
        return false;
    FList.Delete(index);
    // A result line in first place has no cost lines left in front of it. The count is tested
    // first because GetItem(0) is dereferenced.
    if (FList.GetCount() > 0 && FList.GetItem(0)->NameVar() == dzResultLineVar)
        FList.Delete(0);
    Modify = true;
    return true;
}

void TDopZatratiWork::ClearAll()
{
    FList.Clear();
    Modify = true;
}

void TDopZatratiWork::SetNalog(const TCollDopZatrati &variantLines, const QString &nalogNames)
{
    AssignNalogs(&FList, variantLines, nalogNames, false);
    Modify = true;
}

QString TDopZatratiWork::SaveTemplate(const QString &fileName) const
{
    TMemoryStream body;
    FList.SaveToStream(body);
    // The completed name is used for writing and is also returned, so the caller learns the real
    // file: "a" becomes "a.tmpl".
    const QString name = TemplateFileName(fileName);
    SaveTemplateFile(name, DopZatTemplateMask(FMode), DopZatTemplateTitle(FMode), body.Bytes());
    return name;
}

void TDopZatratiWork::LoadTemplate(const QString &fileName)
{
    TTemplateFile file;
    LoadTemplateFile(fileName, file);
    // The kind is judged before the body is parsed, and the throw comes while FList is still
    // untouched.
    if (const QString refusal = DopZatTemplateRefusal(file.Mask, FMode); !refusal.isEmpty())
        throw EDopZatTemplate(refusal);
    // Read into a list of its own: a file that ends inside a line must not
    // leave the working copy half replaced.
    // A list is stored with its count first, so a body without one is a
    // file cut short.
    if (file.Body.Remaining() < static_cast<int64_t>(sizeof(int32_t)))
        throw ETemplateFile(Tr(QStringLiteral("Файл шаблона поврежден: ")) + fileName);
    TCollDopZatrati loaded;
    loaded.SetDigCount(FList.DigCount());
    loaded.LoadFromStream(file.Body);
    FList.Assign(loaded);
    Modify = true;
}
