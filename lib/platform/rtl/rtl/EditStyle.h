#pragma once
// The kinds of value and input filters of the program's edit control, and what
// code below the forms may set on one (the forms' TqvCustomEdit implements it).
namespace ui {

enum TEditType : int { esGeneral, esInteger, esFloat, esCurrency, esPercentage, esDateTime, esBarCode };

// A set of these: letters, digits and other printable characters let through,
// and names capitalised on exit.
enum TFilterEditOption : unsigned { foAlpha = 1, foNumeric = 2, foChar = 4, foCaptalizeFirst = 8 };
using TFilterEditOptions = unsigned;
constexpr TFilterEditOptions kDefaultFilterOptions = foAlpha | foNumeric | foChar;

class IEditStyle {
public:
    virtual ~IEditStyle() = default;
    virtual void SetEditStyle(TEditType style) = 0;
    virtual void SetDecimalPlaces(int places) = 0;
    virtual void SetOptions(TFilterEditOptions options) = 0;
    // The most characters the edit takes.
    virtual void SetMaxLength(int length) = 0;
};

}  // namespace ui
