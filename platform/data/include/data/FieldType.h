#pragma once
// The types of fields, parameters and the columns of an answer.

enum TFieldType {
    ftUnknown,
    ftSmallint,  // 16-bit integer
    ftInteger,   // 32-bit integer
    ftLargeint,  // 64-bit integer
    ftFloat,
    ftBoolean,
    ftString,     // text of a length
    ftFixedChar,  // text of a fixed width
    ftDateTime,
    ftBlob,  // bytes; a picture is a blob
    ftGraphic,
};

// The last type of the enumeration: a value past it names no type.
constexpr TFieldType kLastFieldType = ftGraphic;
