// The expertise tables of the estimating methods.
#include "UClassSmetaExpertiza.h"

#include <iterator>

namespace {

// It pads a row so that it stays as long as its boundary array. A reader has to test for it before
// using a cell, or the base would be multiplied by a negative percentage.
constexpr double N = -1; // not foreseen

// Methods 0 and 1: amendment №7 of ДБН Д.1.1-7-2000 (01.06.2011).
constexpr double boundary3[] = {250, 500, 1000, 2000, 5000, 15000, 25000, 50000, 100000, 500000};
// Paired with boundary3 by index: 1000 (thousand UAH) is at index 2 and gives 0.8, that is 800
// UAH.
constexpr double value3[] = {0.3, 0.51, 0.8, 1.08, 1.8, 4.5, 6.5, 9, 14, 57.6};
// One and a half times value3, rounded to two decimals: 0.51 gives 0.765, kept as 0.77.
constexpr double value4[] = {0.45, 0.77, 1.2, 1.62, 2.7, 6.75, 9.75, 13.5, 21, 86.4};
// Five times value3 in each cell.
constexpr double value5[] = {1.5, 2.55, 4, 5.4, 9, 22.5, 32.5, 45, 70, 288};

// Amendment №8 (01.07.2012) and the ДСТУ.
constexpr double boundary3_01_07_2012[] = {500, 1000, 2000, 5000, 15000, 25000, 50000, 100000, 500000};
constexpr double value3_01_07_2012[] = {1, 1.09, 1.25, 1.8, 4.5, 6.5, 9, 14, 57.6};
// Half of value5_07_07_2012 in each cell, as 2.7 gives 1.35.
constexpr double value4_01_07_2012[] = {1.35, 2, 2.7, 4.5, 11.25, 16.25, 22.5, 35, 144};
constexpr double value5_07_07_2012[] = {2.7, 4, 5.4, 9, 22.5, 32.5, 45, 70, 288};
// Equals value4_01_07_2012 times 0.8: 1.35 gives 1.08 and 144 gives 115.2.
constexpr double value4_DSTU[] = {1.08, 1.6, 2.16, 3.6, 9, 13, 18, 28, 115.2};

// The letter of 19.04.2013.
constexpr double boundary3_19_04_2013[] = {30, 100};
constexpr double value6_19_04_2013[] = {0.3, 1};

// Method 2.
constexpr double boundaryE1[] = {500,    1000,   2000,   5000,   15000,  25000,   50000,
                                 100000, 200000, 300000, 400000, 500000, 1000000, 1500000};
// The row is the table number and the column is the index in boundaryE1. Once a row reaches N it
// stays N to its end: row 0 has its last percentage, 0.064, at 100000 and nothing from 200000 on.
constexpr double valueE1[5][14] = {
    {0.475, 0.354, 0.24, 0.163, 0.134, 0.118, 0.079, 0.064, N, N, N, N, N, N},
    {0.54, 0.4, 0.27, 0.18, 0.15, 0.13, 0.09, 0.07, 0.064, 0.062, 0.06, 0.058, N, N},
    {0.606, 0.447, 0.301, 0.202, 0.16, 0.139, 0.103, 0.089, 0.08, 0.077, 0.075, 0.072, 0.068, 0.055},
    {0.216, 0.16, 0.108, 0.072, 0.06, 0.052, 0.036, 0.028, N, N, N, N, N, N},
    {0.2, 0.109, 0.063, 0.036, 0.03, 0.026, 0.018, 0.014, N, N, N, N, N, N},
};

// Method 3.
constexpr double boundaryE1Izm2[] = {1000,   2000,   5000,   15000,  25000,   50000,  100000,
                                     200000, 300000, 400000, 500000, 1000000, 1500000};
constexpr double valueE1Izm2[5][13] = {
    {0.354, 0.24, 0.163, 0.124, 0.098, 0.079, 0.064, N, N, N, N, N, N},
    {0.4, 0.27, 0.18, 0.14, 0.112, 0.09, 0.07, 0.064, 0.062, 0.06, 0.058, 0.056, N},
    {0.447, 0.301, 0.202, 0.158, 0.124, 0.103, 0.089, 0.08, 0.077, 0.075, 0.072, 0.068, 0.055},
    {0.16, 0.108, 0.072, 0.056, 0.042, 0.036, 0.028, N, N, N, N, N, N},
    {0.138, 0.09, 0.057, 0.035, 0.026, 0.018, 0.014, N, N, N, N, N, N},
};

// Method 4 (tables 1-4).
constexpr double boundaryE1Izm3[] = {0,      1000,   2000,   5000,   15000,   25000,   50000,  100000,
                                     200000, 300000, 400000, 500000, 1000000, 1500000, 2000000};
// The column for boundary 0 repeats the one for 1000, so a base below 1000 lies between two equal
// percentages. Rows start at table 1, and tables 3 and 4 end at 50000.
constexpr double valueE1Izm3[4][15] = {
    {0.56, 0.56, 0.378, 0.252, 0.196, 0.157, 0.126, 0.098, 0.09, 0.087, 0.084, 0.081, 0.078, 0.069, 0.058},
    {0.621, 0.621, 0.421, 0.283, 0.221, 0.174, 0.144, 0.125, 0.112, 0.108, 0.105, 0.101, 0.095, 0.077, 0.062},
    {0.224, 0.224, 0.151, 0.101, 0.078, 0.059, 0.059, N, N, N, N, N, N, N, N},
    {0.193, 0.193, 0.13, 0.082, 0.05, 0.036, 0.036, N, N, N, N, N, N, N, N},
};

// Method 5 (tables 1-4).
constexpr double boundaryMetod[] = {0,      1000,   2000,   5000,   15000,   25000,   50000,  100000,
                                    200000, 300000, 400000, 500000, 1000000, 1500000, 2000000};
constexpr double valueE1Metod[4][15] = {
    {0.589, 0.589, 0.398, 0.265, 0.206, 0.165, 0.133, 0.103, 0.095, 0.091, 0.088, 0.085, 0.082, 0.073, 0.061},
    {0.653, 0.653, 0.443, 0.298, 0.232, 0.183, 0.151, 0.131, 0.118, 0.114, 0.11, 0.106, 0.1, 0.081, 0.065},
    {0.236, 0.236, 0.159, 0.106, 0.082, 0.062, 0.062, N, N, N, N, N, N, N, N},
    {0.203, 0.203, 0.137, 0.086, 0.053, 0.038, 0.038, N, N, N, N, N, N, N, N},
};

// H is deduced from both arrays, so a value row whose length differs from its boundaries does not
// compile. The result only points at the arrays, which live as long as the program.
template <size_t H>
TExpertizaTable Of(const double (&b)[H], const double (&v)[H])
{
    return {b, v, int(H) - 1};
}

} // namespace

// The table is written only when the answer is true; on false the caller's table keeps what it
// held.
bool ExpertizaTableOf(int method, int number, TExpertizaTable &table)
{
    switch (method) {
    case 0:
        switch (number) {
        case 0: table = Of(boundary3, value3); return true;
        case 1: table = Of(boundary3, value4); return true;
        case 2: table = Of(boundary3, value5); return true;
        case 3: table = Of(boundary3_01_07_2012, value3_01_07_2012); return true;
        case 4: table = Of(boundary3_01_07_2012, value4_01_07_2012); return true;
        case 5: table = Of(boundary3_01_07_2012, value5_07_07_2012); return true;
        case 6: table = Of(boundary3_19_04_2013, value6_19_04_2013); return true;
        default: return false;
        }
    case 1:
        switch (number) {
        // Tables 0 and 2 share their arrays with tables 3 and 5 of method 0, so a changed cell
        // there affects both methods.
        case 0: table = Of(boundary3_01_07_2012, value3_01_07_2012); return true;
        case 1: table = Of(boundary3_01_07_2012, value4_DSTU); return true;
        case 2: table = Of(boundary3_01_07_2012, value5_07_07_2012); return true;
        // Any other number, negative ones included, gets the two-column table, so method 1 never
        // answers false.
        default: table = Of(boundary3_19_04_2013, value6_19_04_2013); return true;
        }
    case 2:
        if (number < 0 || number > 4)
            return false;
        table = Of(boundaryE1, valueE1[number]);
        return true;
    case 3:
        if (number < 0 || number > 4)
            return false;
        table = Of(boundaryE1Izm2, valueE1Izm2[number]);
        return true;
    case 4:
        if (number < 1 || number > 4)
            return false;
        table = Of(boundaryE1Izm3, valueE1Izm3[number - 1]);
        return true;
    case 5:
        // The check keeps number - 1 inside the four rows. The joint table 5 is refused here, so
        // tables 3 and 4 have to be asked for one by one.
        if (number < 1 || number > 4)
            return false;
        table = Of(boundaryMetod, valueE1Metod[number - 1]);
        return true;
    default: return false;
    }
}

// The bounds are in UAH while the table boundaries are in thousands. A result of 0 means that
// there is no bound and must not be applied as a cap.
double ExpertizaUpperBound(int method)
{
    switch (method) {
    case 2:
    case 3: return 833000;
    case 4: return 1249000;
    case 5: return 1313000;
    default: return 0;
    }
}
