#pragma once
// The types of a dataset field's value (TFieldType): what a field reads and
// writes and how the dataset's row store keeps it.

namespace db {

enum TFieldType {
    ftUnknown,
    ftString,     // VARCHAR
    ftFixedChar,  // CHAR (kept with the server's padding)
    ftSmallint,
    ftInteger,
    ftLargeint,
    ftBoolean,
    ftFloat,
    ftCurrency,  // a float shown as money
    ftBCD,       // NUMERIC/DECIMAL with up to 4 decimals, held as Currency
    ftDate,
    ftTime,
    ftDateTime,
    ftMemo,     // text blob
    ftBlob,     // binary blob (bytes in a std::string)
    ftDataSet,  // nested detail rows (client datasets)
};

}  // namespace db
