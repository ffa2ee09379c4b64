#pragma once
// The complexity category or consequence class of the object of an
// estimate from construction cost or of an expertise estimate.
//
// FCategory is a category of complexity 1-5; when TypeRascheta is 1 the
// category stands for a consequence class and only 2 (CC1), 4 (CC2) and 5
// (CC3) occur.

#include "Streams.h"

#include <QString>

#include <cstdint>

class TCategorySMR {
public:
    // Category 1 from item "1.1" of appendix 6 of ДБН Д.1.1-7-2000.
    TCategorySMR();

    // Under consequence classes 1 and 2 become 2, 3 and 4 become 4, any
    // other value 5.
    void SetCategory(int32_t value);
    int32_t FCategory = 1;
    // The category of the consequence class 1-3 (2, 4, 5); another class
    // changes nothing.
    void GetCategorybyCC(int cc);
    // "СС1" for 1 and 2, "СС2" for 3 and 4, "СС3" for 5, else empty.
    QString GetCC() const;
    // The category in decimal, or the consequence class.
    QString get_Category() const;
    // The printed reference of the norm the category comes from, by the
    // project's estimating method and the language (0 Russian, 1
    // Ukrainian; empty for another).
    QString PrintPrim(int projectType, int lang) const;

    // Tag 1 FCategory, Num, TableType; tag 2 TypeRascheta; end mark.
    // Unknown tags are skipped.
    void SaveToStream(TStream &stream) const;
    void LoadFromStream(TStream &stream);

    QString Num = QStringLiteral("1.1");
    int32_t TableType = 0;
    int32_t TypeRascheta = 0;
};
