/*
 * Copies a project row field by field, not as a whole, so a field added to CDataProject stays
 * uncopied until it is listed here.
 */
#include "UInterfaceProjSettings.h"

void CDataProject::Assign(const CDataProject &source)
{
    Guid = source.Guid;
    Comment = source.Comment;
    Name = source.Name;
    Num = source.Num;
    CodePar = source.CodePar;
    Shifr = source.Shifr;
    EditDate = source.EditDate;
    CreateDate = source.CreateDate;
    OwnerName = source.OwnerName;
    Strojka_Name = source.Strojka_Name;
    Zakazchik = source.Zakazchik;
    Podrjadchik = source.Podrjadchik;
    PodrjadchikIzysk = source.PodrjadchikIzysk;
}
