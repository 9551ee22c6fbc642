// The in-memory dataset core: navigation rules, editing and events, fields,
// calculated and lookup fields, filter, bookmarks, locate and the change log.
#include "db/DataSet.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "db/ClientDataSet.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"

using db::TClientDataSet;
using db::TDataSet;
using db::TField;
using rtl::Variant;

namespace {

// A table of people: ID integer, NOME string(20), VALOR bcd, DT date, ATIVO boolean.
std::unique_ptr<TClientDataSet> People(int rows = 3) {
    // The cursor ends on the first record. Row i gets ID i + 1, VALOR 10 * (i + 1) and ATIVO true
    // when i is even, so the odd ids are the active ones. Many expectations below rest on these
    // values.
    auto ds = std::make_unique<TClientDataSet>("cdsPessoas");
    ds->AddField("ID", db::ftInteger);
    ds->AddField("NOME", db::ftString, 20);
    ds->AddField("VALOR", db::ftBCD, 4);
    ds->AddField("DT", db::ftDate);
    ds->AddField("ATIVO", db::ftBoolean);
    ds->CreateDataSet();
    const char* names[] = {"Ana", "Bruno", "Carla", "Davi", "Eva", "Fabio"};
    for (int i = 0; i < rows; ++i) {
        ds->Append();
        ds->FieldByName("ID").SetAsInteger(i + 1);
        // The six names repeat from the seventh row on, so NOME is unique only up to six rows.
        ds->FieldByName("NOME").SetAsString(names[i % 6]);
        ds->FieldByName("VALOR").SetAsCurrency(rtl::Currency::FromInt(10 * (i + 1)));
        ds->FieldByName("DT").SetAsDateTime(rtl::EncodeDate(2024, 1, i + 1));
        ds->FieldByName("ATIVO").SetAsBoolean(i % 2 == 0);
        ds->Post();
    }
    // Makes the built rows the baseline: without it they would count as pending inserts, and the
    // tests of ChangeCount, OldValue and UpdateStatus would start from the wrong place.
    ds->MergeChangeLog();
    ds->First();
    return ds;
}

// Lists the ids in the order navigation gives them, so an active filter or index shows in the
// result. The walk moves the real cursor, which is why it is bookmarked first and put back after;
// with no valid bookmark there is nothing to go back to.
std::vector<int> Ids(TDataSet& ds) {
    std::vector<int> out;
    auto mark = ds.GetBookmark();
    ds.First();
    while (!ds.Eof()) {
        out.push_back(ds.FieldByName("ID").AsInteger());
        ds.Next();
    }
    if (mark.Valid()) ds.GotoBookmark(mark);
    return out;
}

std::string ErrorOf(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        return e.what();
    }
    // Returned when nothing was thrown, so that a missing exception fails the comparison with a
    // readable text.
    return "<no error>";
}

}  // namespace

// ---------------------------------------------------------------------------
// Navigation

TEST(DataSetNavigation, EmptyDatasetIsAtBothEndsAndNextChangesNothing) {
    auto ds = People(0);
    EXPECT_TRUE(ds->Bof());
    EXPECT_TRUE(ds->Eof());
    EXPECT_TRUE(ds->IsEmpty());
    EXPECT_EQ(ds->RecNo(), 0);
    ds->Next();
    ds->Prior();
    ds->Last();
    EXPECT_TRUE(ds->Bof());
    EXPECT_TRUE(ds->Eof());
    // With no current record a field can still be read, and gives Null instead of an error.
    EXPECT_TRUE(ds->FieldByName("ID").IsNull());
}

TEST(DataSetNavigation, BofAndEofFollowTheOriginalRules) {
    auto ds = People(3);
    EXPECT_TRUE(ds->Bof());
    EXPECT_FALSE(ds->Eof());
    EXPECT_EQ(ds->RecNo(), 1);

    ds->Next();
    EXPECT_FALSE(ds->Bof());
    EXPECT_EQ(ds->RecNo(), 2);
    ds->Next();
    EXPECT_EQ(ds->RecNo(), 3);
    EXPECT_FALSE(ds->Eof()) << "reaching the last record does not set Eof";
    ds->Next();
    EXPECT_TRUE(ds->Eof()) << "Next on the last record sets Eof";
    EXPECT_EQ(ds->RecNo(), 3) << "without moving";
    EXPECT_EQ(ds->FieldByName("ID").AsInteger(), 3);

    ds->Prior();
    EXPECT_FALSE(ds->Eof());
    EXPECT_EQ(ds->RecNo(), 2);
    ds->Prior();
    // Arriving at the first record does not set Bof, just as arriving at the last does not set
    // Eof. It takes one more Prior that cannot move.
    EXPECT_FALSE(ds->Bof());
    ds->Prior();
    EXPECT_TRUE(ds->Bof());
    EXPECT_EQ(ds->RecNo(), 1);

    ds->Last();
    EXPECT_TRUE(ds->Eof());
    EXPECT_FALSE(ds->Bof());
    ds->First();
    EXPECT_TRUE(ds->Bof());
    EXPECT_FALSE(ds->Eof());
}

TEST(DataSetNavigation, MoveByStopsAtTheEndsAndReportsTheDistance) {
    auto ds = People(5);
    // The result is the signed distance really travelled. From record 1, MoveBy(3) reaches 4;
    // MoveBy(10) can then go only one further, to 5, and sets Eof; MoveBy(-10) goes back to 1 and
    // returns -4.
    EXPECT_EQ(ds->MoveBy(3), 3);
    EXPECT_EQ(ds->RecNo(), 4);
    EXPECT_EQ(ds->MoveBy(10), 1);
    EXPECT_TRUE(ds->Eof());
    EXPECT_EQ(ds->MoveBy(-10), -4);
    EXPECT_TRUE(ds->Bof());
    ds->SetRecNo(3);
    EXPECT_EQ(ds->FieldByName("ID").AsInteger(), 3);
    EXPECT_EQ(ds->RecordCount(), 5);
}

TEST(DataSetNavigation, ScrollEventsFireAroundEveryMoveButNotAtEof) {
    auto ds = People(2);
    std::vector<std::string> log;
    ds->BeforeScroll = [&](TDataSet&) { log.push_back("before"); };
    ds->AfterScroll = [&](TDataSet& d) { log.push_back("after:" + d.FieldByName("ID").AsString()); };
    ds->Next();
    ds->Next();  // last record: Eof set, events still fire
    ds->Next();  // already at Eof: nothing
    // The second Next stays on record 2 yet logs its pair again, so a handler cannot take
    // AfterScroll as proof that the record changed.
    EXPECT_EQ(log, (std::vector<std::string>{"before", "after:2", "before", "after:2"}));
}

TEST(DataSetNavigation, DeletingTheLastRecordsEndsAtBothEnds) {
    auto ds = People(3);
    ds->Last();
    ds->Delete();
    EXPECT_EQ(ds->FieldByName("ID").AsInteger(), 2) << "the cursor moves to the new last record";
    EXPECT_FALSE(ds->Eof());
    // After a delete the following record becomes current, so the loop needs no Next. The guard
    // stops it after ten rounds should Eof never come, so a fault shows as a failed check and not
    // as a hang.
    int guard = 0;
    ds->First();
    while (!ds->Eof() && guard++ < 10) ds->Delete();
    EXPECT_TRUE(ds->Bof());
    EXPECT_TRUE(ds->Eof());
    EXPECT_EQ(ds->RecordCount(), 0);
    EXPECT_EQ(ErrorOf([&] { ds->Delete(); }), "cdsPessoas: Cannot perform this operation on an empty dataset");
}

// ---------------------------------------------------------------------------
// Editing

TEST(DataSetEditing, EventsRunInTheOriginalOrder) {
    auto ds = People(1);
    std::vector<std::string> log;
    // Builds a handler that logs its own name. The log is captured by reference, so the handlers
    // all write to the same list; the name is captured as a pointer, which is enough for string
    // literals.
    auto ev = [&](const char* name) { return [&log, name](TDataSet&) { log.push_back(name); }; };
    ds->BeforeInsert = ev("BeforeInsert");
    ds->OnNewRecord = ev("OnNewRecord");
    ds->AfterInsert = ev("AfterInsert");
    ds->BeforeEdit = ev("BeforeEdit");
    ds->AfterEdit = ev("AfterEdit");
    ds->BeforePost = ev("BeforePost");
    ds->AfterPost = ev("AfterPost");
    ds->BeforeCancel = ev("BeforeCancel");
    ds->AfterCancel = ev("AfterCancel");
    ds->BeforeDelete = ev("BeforeDelete");
    ds->AfterDelete = ev("AfterDelete");

    ds->Append();
    ds->FieldByName("ID").SetAsInteger(9);
    ds->Post();
    ds->Edit();
    ds->Cancel();
    ds->Delete();
    // OnNewRecord runs between BeforeInsert and AfterInsert, and setting the ID adds nothing to
    // the log. The cancelled edit logs its cancel pair and no post events.
    EXPECT_EQ(log, (std::vector<std::string>{"BeforeInsert", "OnNewRecord", "AfterInsert", "BeforePost", "AfterPost",
                                             "BeforeEdit", "AfterEdit", "BeforeCancel", "AfterCancel", "BeforeDelete",
                                             "AfterDelete"}));
}

TEST(DataSetEditing, StatesAndValuesThroughEditPostAndCancel) {
    auto ds = People(2);
    EXPECT_EQ(ds->State(), db::dsBrowse);
    ds->Edit();
    EXPECT_EQ(ds->State(), db::dsEdit);
    ds->FieldByName("NOME").SetAsString("Alice");
    EXPECT_TRUE(ds->Modified());
    EXPECT_EQ(ds->FieldByName("NOME").AsString(), "Alice");
    // While editing, OldValue still gives the baseline value, not the one just typed.
    EXPECT_EQ(ds->FieldByName("NOME").OldValue().AsString(), "Ana");
    ds->Cancel();
    EXPECT_EQ(ds->FieldByName("NOME").AsString(), "Ana");

    ds->Edit();
    ds->FieldByName("NOME").SetAsString("Alice");
    ds->Post();
    EXPECT_EQ(ds->State(), db::dsBrowse);
    EXPECT_EQ(ds->FieldByName("NOME").AsString(), "Alice");
    // Posting does not move the baseline: OldValue stays "Ana" and the record counts as modified
    // until the change log is merged or reverted.
    EXPECT_EQ(ds->FieldByName("NOME").OldValue().AsString(), "Ana");
    EXPECT_EQ(ds->UpdateStatus(), db::usModified);

    // A field can only be set while editing.
    EXPECT_EQ(ErrorOf([&] { ds->FieldByName("NOME").SetAsString("x"); }),
              "cdsPessoas: Dataset not in edit or insert mode");
}

TEST(DataSetEditing, InsertPutsTheRecordBeforeTheCurrentOneAndAppendAtTheEnd) {
    auto ds = People(3);
    ds->Next();  // on 2
    ds->Insert();
    ds->FieldByName("ID").SetAsInteger(10);
    ds->Post();
    EXPECT_EQ(ds->FieldByName("ID").AsInteger(), 10);
    // The cursor is on the new record 10, in second place, and Append still puts 11 after record
    // 3.
    ds->Append();
    ds->FieldByName("ID").SetAsInteger(11);
    ds->Post();
    EXPECT_EQ(Ids(*ds), (std::vector<int>{1, 10, 2, 3, 11}));
}

TEST(DataSetEditing, EditOnAnEmptyDatasetInserts) {
    auto ds = People(0);
    ds->Edit();
    EXPECT_EQ(ds->State(), db::dsInsert);
    // The record being inserted already counts before it is posted, so the dataset is no longer
    // empty; Cancel takes it away again.
    EXPECT_FALSE(ds->IsEmpty());
    ds->Cancel();
    EXPECT_TRUE(ds->IsEmpty());
}

TEST(DataSetEditing, NewRecordDefaultsDoNotCountAsChanges) {
    auto ds = People(1);
    ds->OnNewRecord = [](TDataSet& d) { d.FieldByName("ATIVO").SetAsBoolean(true); };
    ds->Append();
    EXPECT_TRUE(ds->FieldByName("ATIVO").AsBoolean());
    // Values set from OnNewRecord leave Modified false. That is what lets the move below discard
    // the record instead of posting it.
    EXPECT_FALSE(ds->Modified());
    ds->First();  // leaving an untouched new record drops it
    EXPECT_EQ(ds->RecordCount(), 1);
}

TEST(DataSetEditing, RequiredFieldRefusesThePostAndKeepsTheRecordInEdit) {
    auto ds = People(1);
    ds->FieldByName("NOME").SetRequired(true);
    ds->FieldByName("NOME").SetDisplayLabel("Nome");
    ds->Append();
    ds->FieldByName("ID").SetAsInteger(5);
    // The check is made by Post, and the message uses the display label, not the field name. The
    // failed Post leaves the dataset in insert state with the ID kept, so filling NOME and posting
    // again is enough.
    EXPECT_EQ(ErrorOf([&] { ds->Post(); }), "Field 'Nome' must have a value");
    EXPECT_EQ(ds->State(), db::dsInsert);
    ds->FieldByName("NOME").SetAsString("Zeca");
    ds->Post();
    EXPECT_EQ(ds->RecordCount(), 2);
}

TEST(DataSetEditing, BeforePostMayFillARequiredField) {
    auto ds = People(0);
    ds->FieldByName("NOME").SetRequired(true);
    // Works only because required fields are checked after BeforePost has run; with the check
    // first, this Post would be refused.
    ds->BeforePost = [](TDataSet& d) {
        if (d.FieldByName("NOME").IsNull()) d.FieldByName("NOME").SetAsString("Sem nome");
    };
    ds->Append();
    ds->Post();
    EXPECT_EQ(ds->FieldByName("NOME").AsString(), "Sem nome");
}

TEST(DataSetEditing, ReadOnlyFieldAndDatasetRefuseChanges) {
    auto ds = People(1);
    ds->FieldByName("ID").SetReadOnly(true);
    // A read-only field does not stop Edit; the refusal comes when the field is set. A read-only
    // dataset is refused earlier, at Edit itself.
    ds->Edit();
    EXPECT_EQ(ErrorOf([&] { ds->FieldByName("ID").SetAsInteger(3); }), "Field 'ID' cannot be modified");
    ds->Cancel();
    ds->SetReadOnly(true);
    EXPECT_EQ(ErrorOf([&] { ds->Edit(); }), "cdsPessoas: Cannot modify a read-only dataset");
}

// ---------------------------------------------------------------------------
// Fields

TEST(DataSetFields, FieldByNameIgnoresCaseAndNamesTheDatasetWhenMissing) {
    auto ds = People(1);
    // Compares addresses: both spellings must give the same field object, not equal copies.
    EXPECT_EQ(&ds->FieldByName("nome"), &ds->FieldByName("NOME"));
    EXPECT_EQ(ds->FindField("XPTO"), nullptr);
    EXPECT_EQ(ErrorOf([&] { ds->FieldByName("XPTO"); }), "cdsPessoas: Field 'XPTO' not found");
}

TEST(DataSetFields, ValidateSeesTheNewValueAndARefusalKeepsTheOldOne) {
    auto ds = People(1);
    std::string seen;
    int changes = 0;
    TField& nome = ds->FieldByName("NOME");
    // During OnValidate the field already reads as the new value, so a handler inspects it through
    // the field itself. Throwing from here puts the previous value back.
    nome.OnValidate = [&](TField& f) {
        seen = f.AsString();
        if (f.AsString() == "proibido") throw rtl::Exception("Nome proibido");
    };
    nome.OnChange = [&](TField&) { ++changes; };
    ds->Edit();
    nome.SetAsString("Beto");
    EXPECT_EQ(seen, "Beto");
    EXPECT_EQ(ErrorOf([&] { nome.SetAsString("proibido"); }), "Nome proibido");
    EXPECT_EQ(nome.AsString(), "Beto");
    // Only "Beto" counted: OnChange does not run for a value that OnValidate refused.
    EXPECT_EQ(changes, 1);
}

TEST(DataSetFields, SetAndGetTextHooksReplaceTheConversions) {
    auto ds = People(1);
    TField& nome = ds->FieldByName("NOME");
    // SetText goes through this hook, while the SetAsString inside it stores directly; if that
    // came back here, the text would be wrapped without end.
    nome.OnSetText = [](TField& f, const std::string& text) {
        if (text.empty())
            f.Clear();
        else
            f.SetAsString("<" + text + ">");
    };
    // The display flag tells the two readers apart: DisplayText passes true and Text passes false.
    // AsString does not use the hook, so it can be called from inside it.
    nome.OnGetText = [](TField& f, std::string& text, bool display) { text = (display ? "D:" : "E:") + f.AsString(); };
    ds->Edit();
    nome.SetText("x");
    EXPECT_EQ(nome.AsString(), "<x>");
    EXPECT_EQ(nome.DisplayText(), "D:<x>");
    EXPECT_EQ(nome.Text(), "E:<x>");
    nome.SetText("");
    EXPECT_TRUE(nome.IsNull());
}

struct TextCase {
    db::TFieldType type;
    Variant value;
    std::string format;
    // Expected from AsString, which ignores the display format; displayText below is the text with
    // the format applied.
    std::string asString;
    std::string displayText;
};

class FieldTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(FieldTextTest, AsStringAndDisplayText) {
    const TextCase& c = GetParam();
    TClientDataSet ds("t");
    // Only the string case is given a size, 30, as its length; the other types pass 0.
    TField& f = ds.AddField("F", c.type, c.type == db::ftString ? 30 : 0);
    ds.CreateDataSet();
    f.SetDisplayFormat(c.format);
    ds.Append();
    f.SetValue(c.value);
    EXPECT_EQ(f.AsString(), c.asString);
    EXPECT_EQ(f.DisplayText(), c.displayText);
}

// The texts use a decimal comma and a point between thousands, though the format itself is written
// the other way round: 1234.5 under "#,###,##0.00" shows as "1.234,50". Raw currency counts
// ten-thousandths, so 12345 is 1.2345 and shows as "1,23" under ",0.00". A memo shows "(MEMO)" in
// place of its content, and a Null gives empty texts.
INSTANTIATE_TEST_SUITE_P(
    Types, FieldTextTest,
    ::testing::Values(TextCase{db::ftInteger, Variant(42), "", "42", "42"},
                      TextCase{db::ftInteger, Variant(42), "000000", "42", "000042"},
                      TextCase{db::ftFloat, Variant(1234.5), "", "1234,5", "1234,5"},
                      TextCase{db::ftFloat, Variant(1234.5), "#,###,##0.00", "1234,5", "1.234,50"},
                      TextCase{db::ftBCD, Variant(rtl::Currency::FromRaw(12345)), ",0.00", "1,2345", "1,23"},
                      TextCase{db::ftDate, Variant::FromDate(rtl::EncodeDate(2024, 3, 5)), "", "05/03/2024",
                               "05/03/2024"},
                      TextCase{db::ftDateTime, Variant::FromDate(rtl::EncodeDateTime(2024, 3, 5, 14, 7, 0, 0)),
                               "dd/mm/yyyy hh:nn", "05/03/2024 14:07:00", "05/03/2024 14:07"},
                      TextCase{db::ftBoolean, Variant(true), "", "True", "True"},
                      TextCase{db::ftMemo, Variant("linha"), "", "linha", "(MEMO)"},
                      TextCase{db::ftString, Variant::Null(), "", "", ""}));

TEST(DataSetFields, TextConversionsOfTheSettersFollowTheFieldType) {
    auto ds = People(1);
    ds->Edit();
    TField& id = ds->FieldByName("ID");
    id.SetAsString("");
    EXPECT_TRUE(id.IsNull()) << "an empty text clears a number";
    // Spaces around a number are ignored, whereas text that is no number raises an error naming
    // the field.
    id.SetAsString(" 17 ");
    EXPECT_EQ(id.AsInteger(), 17);
    EXPECT_EQ(ErrorOf([&] { id.SetAsString("abc"); }), "'abc' is not a valid integer value for field 'ID'");
    TField& valor = ds->FieldByName("VALOR");
    valor.SetAsString("12,5");
    // 12.5 in ten-thousandths is 125000.
    EXPECT_EQ(valor.AsCurrency(), rtl::Currency::FromRaw(125000));
    // The product may not be exactly 1.005 in binary; the field keeps it as a decimal, so the text
    // comes out as "1,005".
    valor.SetAsFloat(0.335 * 3);
    EXPECT_EQ(valor.AsString(), "1,005");
    TField& dt = ds->FieldByName("DT");
    dt.SetAsString("31/12/2023");
    EXPECT_EQ(dt.AsDateTime(), rtl::EncodeDate(2023, 12, 31));
    TField& nome = ds->FieldByName("NOME");
    nome.SetAsString("um nome bem maior que vinte caracteres");
    EXPECT_EQ(nome.AsString(), "um nome bem maior qu") << "texts are cut to the field size";
    nome.SetAsString("");
    EXPECT_FALSE(nome.IsNull()) << "a client dataset keeps empty texts";
    // Turns an empty text into Null for this field, where by default it is kept as a value of its
    // own.
    nome.SetEmptyAsNull(true);
    nome.SetAsString("");
    EXPECT_TRUE(nome.IsNull());
}

TEST(DataSetFields, CalculatedFieldsAreComputedForTheRecordBeingRead) {
    TClientDataSet ds("t");
    ds.AddField("QTD", db::ftInteger);
    ds.AddField("PRECO", db::ftFloat);
    TField& total = ds.AddField("TOTAL", db::ftFloat, 0, db::fkCalculated);
    int runs = 0;
    ds.OnCalcFields = [&](TDataSet& d) {
        ++runs;
        // The handler runs in its own state, dsCalcFields, even when the dataset is being edited,
        // and may set the calculated field there.
        EXPECT_EQ(d.State(), db::dsCalcFields);
        d.FieldByName("TOTAL").SetAsFloat(d.FieldByName("QTD").AsInteger() * d.FieldByName("PRECO").AsFloat());
    };
    ds.CreateDataSet();
    for (int q : {2, 3}) {
        ds.Append();
        ds.FieldByName("QTD").SetAsInteger(q);
        ds.FieldByName("PRECO").SetAsFloat(1.5);
        EXPECT_DOUBLE_EQ(total.AsFloat(), q * 1.5) << "recomputed while editing";
        ds.Post();
    }
    ds.First();
    EXPECT_DOUBLE_EQ(total.AsFloat(), 3.0);
    // Peek indexes start at 0, so 1 is the second record: 3 * 1.5 = 4.5. Its calculated field is
    // worked out for that record, not read from the current one.
    EXPECT_DOUBLE_EQ(ds.PeekValue(1, total).AsDouble(), 4.5);
    EXPECT_DOUBLE_EQ(total.AsFloat(), 3.0) << "peeking leaves the current record";
    // Only asks that the handler ran at all; how many times it is recomputed is not fixed by this
    // test.
    EXPECT_GT(runs, 0);
}

// While a record is inserted (appended or inserted before the cursor), every
// stored record reads as stored: the new one is at none of their indexes (a
// grid drew it over the record the cursor had been on). The record being
// edited reads its edits.
TEST(DataSetFields, PeekingWhileInsertingReadsTheStoredRecords) {
    for (bool acrescentar : {true, false}) {
        SCOPED_TRACE(acrescentar ? "Append" : "Insert");
        TClientDataSet ds("t");
        TField& nome = ds.AddField("NOME", db::ftString, 20);
        ds.CreateDataSet();
        for (const char* n : {"LOJA 1", "LOJA 2"}) {
            ds.Append();
            nome.SetAsString(n);
            ds.Post();
        }
        // From the first record, Insert would put the new one ahead of "LOJA 1", the case where
        // index 0 could most easily be mistaken for it.
        ds.First();
        if (acrescentar)
            ds.Append();
        else
            ds.Insert();
        nome.SetAsString("LOJA 3");
        EXPECT_EQ(ds.PeekDisplayText(0, nome), "LOJA 1");
        EXPECT_EQ(ds.PeekValue(0, nome).AsString(), "LOJA 1");
        EXPECT_EQ(ds.PeekDisplayText(1, nome), "LOJA 2");
        EXPECT_EQ(nome.AsString(), "LOJA 3");
        ds.Post();
        ds.Edit();
        nome.SetAsString("LOJA 4");
        // RecNo counts from 1 and the peek index from 0, hence the subtraction. The edited record
        // is index 2 after Append and index 0 after Insert.
        EXPECT_EQ(ds.PeekDisplayText(ds.RecNo() - 1, nome), "LOJA 4") << "the record edited reads its edits";
        ds.Cancel();
    }
}

TEST(DataSetFields, LookupFieldReadsTheOtherDataset) {
    TClientDataSet cidades("cidades");
    cidades.AddField("COD", db::ftInteger);
    cidades.AddField("NOME", db::ftString, 30);
    cidades.CreateDataSet();
    for (auto [c, n] : {std::pair{1, "Fortaleza"}, std::pair{2, "Sobral"}}) {
        cidades.Append();
        cidades.FieldByName("COD").SetAsInteger(c);
        cidades.FieldByName("NOME").SetAsString(n);
        cidades.Post();
    }
    // Declared after cidades, so it is destroyed first and its lookup field never points to a
    // dataset that is gone.
    TClientDataSet clientes("clientes");
    clientes.AddField("CIDADE_ID", db::ftInteger);
    TField& nome = clientes.AddField("NOME_CIDADE", db::ftString, 30, db::fkLookup);
    nome.SetLookupDataSet(&cidades);
    nome.SetKeyFields("CIDADE_ID");
    nome.SetLookupKeyFields("COD");
    nome.SetLookupResultField("NOME");
    clientes.CreateDataSet();
    clientes.Append();
    clientes.FieldByName("CIDADE_ID").SetAsInteger(2);
    EXPECT_EQ(nome.AsString(), "Sobral");
    // No city has code 3: the lookup becomes Null at once, without a Post, and does not keep
    // "Sobral".
    clientes.FieldByName("CIDADE_ID").SetAsInteger(3);
    EXPECT_TRUE(nome.IsNull());
    EXPECT_EQ(cidades.RecNo(), 2) << "the lookup dataset does not move";
}

// ---------------------------------------------------------------------------
// Filter, locate, bookmarks, index order

TEST(DataSetSearch, FilterHidesRecordsFromNavigationAndCount) {
    auto ds = People(6);
    ds->OnFilterRecord = [](TDataSet& d, bool& accept) { accept = d.FieldByName("ATIVO").AsBoolean(); };
    ds->SetFiltered(true);
    EXPECT_EQ(ds->RecordCount(), 3);
    EXPECT_EQ(Ids(*ds), (std::vector<int>{1, 3, 5}));
    ds->Last();
    // RecNo counts only the records the filter lets through: id 5 is the third of 1, 3 and 5.
    EXPECT_EQ(ds->RecNo(), 3);
    ds->SetFiltered(false);
    EXPECT_EQ(ds->RecordCount(), 6);
}

TEST(DataSetSearch, LocateMovesOnlyWhenFoundAndHonoursItsOptions) {
    auto ds = People(4);
    ds->Last();
    EXPECT_FALSE(ds->Locate("NOME", Variant("Zeca")));
    EXPECT_EQ(ds->RecNo(), 4);
    // Without options the comparison minds the case and needs the whole text, so "carla" does not
    // find "Carla".
    EXPECT_FALSE(ds->Locate("NOME", Variant("carla")));
    EXPECT_TRUE(ds->Locate("NOME", Variant("carla"), db::loCaseInsensitive));
    EXPECT_EQ(ds->FieldByName("ID").AsInteger(), 3);
    EXPECT_TRUE(ds->Locate("NOME", Variant("Br"), db::loPartialKey));
    EXPECT_EQ(ds->FieldByName("ID").AsInteger(), 2);
    // Several key fields are separated by semicolons and take their values from the array in the
    // same order; record 4 is an inactive one, so both match.
    EXPECT_TRUE(ds->Locate("ID;ATIVO", Variant::Array({Variant(4), Variant(false)})));
    EXPECT_TRUE(ds->Locate("ID", Variant("1"))) << "the key converts to the field's type";
    // Unlike Locate, Lookup returns the value and leaves the cursor alone: it is still on record
    // 1, where the Locate before it stopped.
    EXPECT_EQ(ds->Lookup("ID", Variant(3), "NOME").AsString(), "Carla");
    EXPECT_EQ(ds->RecNo(), 1);
}

TEST(DataSetSearch, BookmarksSurviveInsertsAndDeletes) {
    auto ds = People(4);
    ds->SetRecNo(3);
    auto mark = ds->GetBookmark();
    ds->First();
    ds->Insert();
    ds->FieldByName("ID").SetAsInteger(99);
    ds->Post();
    // Removes record 99, just inserted ahead of the others. The bookmark has to follow its record
    // through both shifts.
    ds->Delete();
    ds->GotoBookmark(mark);
    EXPECT_EQ(ds->FieldByName("ID").AsInteger(), 3);
    // With the marked record itself gone, the bookmark turns invalid and going to it raises an
    // error, instead of landing on a neighbour.
    ds->Delete();
    EXPECT_FALSE(ds->BookmarkValid(mark));
    EXPECT_EQ(ErrorOf([&] { ds->GotoBookmark(mark); }), "cdsPessoas: Record not found");
}

TEST(DataSetSearch, IndexFieldNamesKeepsRecordsInOrder) {
    auto ds = People(4);
    ds->SetIndexFieldNames("NOME");
    ds->Edit();
    ds->FieldByName("NOME").SetAsString("Zilda");  // Ana -> Zilda moves to the end
    ds->Post();
    // The cursor follows the posted record to its new place at the end.
    EXPECT_EQ(ds->FieldByName("ID").AsInteger(), 1);
    EXPECT_EQ(ds->RecNo(), 4);
    ds->Append();
    ds->FieldByName("ID").SetAsInteger(7);
    ds->FieldByName("NOME").SetAsString("Caio");
    ds->Post();
    // "Caio" was appended, but Post files it by name between "Bruno" (2) and "Carla" (3).
    EXPECT_EQ(Ids(*ds), (std::vector<int>{2, 7, 3, 4, 1}));
}

TEST(DataSetSearch, NamedIndexesOrderEachFieldAscendingOrDescending) {
    auto ds = People(5);  // ids 1..5, VALOR 10..50, ATIVO true on odd ids
    ds->SetRecNo(2);
    ds->Edit();
    ds->FieldByName("NOME").SetAsString("ana");  // Ana and ana differ only by case
    ds->FieldByName("VALOR").Clear();
    ds->Post();
    ds->IndexDefs().Add("valorDesc", "VALOR", db::ixDescending);
    // Add returns the new definition, so it can be completed in place. Only ID is descending here;
    // ATIVO stays ascending. The field is found although its name is written in lower case.
    ds->IndexDefs().Add("ativoIdDesc", "ATIVO;ID").DescFields = "id";
    // Ignoring case, records 1 and 2 have equal names, and ID as second field settles their order.
    ds->IndexDefs().Add("nome", "NOME;ID", db::ixCaseInsensitive);
    ds->IndexDefs().Add("nomeExato", "NOME;ID");
    struct Caso {
        const char* indice;
        std::vector<int> ids;
    };
    const Caso casos[] = {
        {"valorDesc", {5, 4, 3, 1, 2}},    // the Null last when descending
        {"ATIVOIDDESC", {4, 2, 5, 3, 1}},  // false first, then the ids from the largest down
        {"nome", {1, 2, 3, 4, 5}},         // "Ana" and "ana" side by side
        {"nomeExato", {1, 3, 4, 5, 2}},    // upper case before lower case
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.indice);
        // Index names are also matched without regard to case, as the second case shows.
        ds->SetIndexName(c.indice);
        EXPECT_EQ(Ids(*ds), c.ids);
    }
}

TEST(DataSetSearch, NamedIndexKeepsNewRecordsInItsOrderAndGivesWayToIndexFieldNames) {
    auto ds = People(3);
    ds->IndexDefs().Add("idDesc", "ID", db::ixDescending);
    ds->SetRecNo(2);
    ds->SetIndexName("idDesc");
    EXPECT_EQ(ds->FieldByName("ID").AsInteger(), 2) << "the current record stays current";
    ds->Append();
    ds->FieldByName("ID").SetAsInteger(2);
    ds->FieldByName("NOME").SetAsString("Bia");
    ds->Post();
    // The new record has the same key as an existing one and lands after it: 3, 2, then the new 2,
    // then 1.
    EXPECT_EQ(ds->RecNo(), 3);
    EXPECT_EQ(Ids(*ds), (std::vector<int>{3, 2, 2, 1}));

    ds->SetIndexFieldNames("NOME");
    // The two ways of ordering exclude each other: setting one empties the other.
    EXPECT_EQ(ds->IndexName(), "");
    EXPECT_EQ(Ids(*ds), (std::vector<int>{1, 2, 2, 3}));
    ds->SetIndexName("idDesc");
    EXPECT_EQ(ds->IndexFieldNames(), "");
    EXPECT_EQ(Ids(*ds), (std::vector<int>{3, 2, 2, 1}));

    EXPECT_EQ(ErrorOf([&] { ds->SetIndexName("semIndice"); }), "cdsPessoas: Index 'semIndice' not found");
    EXPECT_EQ(ds->IndexName(), "idDesc") << "a refused name leaves the order as it was";
    // Names that differ only by case count as duplicates.
    EXPECT_EQ(ErrorOf([&] { ds->IndexDefs().Add("IDDESC", "NOME"); }), "Duplicate index name 'IDDESC'");
}

// ---------------------------------------------------------------------------
// Change log

TEST(DataSetChangeLog, CountsRevertsAndMergesPendingChanges) {
    auto ds = People(3);
    EXPECT_EQ(ds->ChangeCount(), 0);
    ds->Edit();
    ds->FieldByName("NOME").SetAsString("Ana Maria");
    ds->Post();
    ds->Append();
    ds->FieldByName("ID").SetAsInteger(4);
    ds->Post();
    ds->First();
    ds->Next();
    ds->Delete();  // Bruno
    // One modified, one inserted and one deleted record.
    EXPECT_EQ(ds->ChangeCount(), 3);

    auto delta = ds->Delta();
    EXPECT_EQ(delta->RecordCount(), 3);
    std::vector<db::TUpdateStatus> statuses;
    for (delta->First(); !delta->Eof(); delta->Next()) statuses.push_back(delta->UpdateStatus());
    // The deleted record comes first although it was the last change made, so the delta does not
    // follow the order in which things were done.
    EXPECT_EQ(statuses, (std::vector<db::TUpdateStatus>{db::usDeleted, db::usModified, db::usInserted}));

    ds->CancelUpdates();
    EXPECT_EQ(ds->ChangeCount(), 0);
    EXPECT_EQ(Ids(*ds), (std::vector<int>{1, 2, 3}));
    ds->First();
    EXPECT_EQ(ds->FieldByName("NOME").AsString(), "Ana");

    ds->Edit();
    ds->FieldByName("NOME").SetAsString("Ana Maria");
    ds->Post();
    // Takes back the change of the current record alone, whereas CancelUpdates undoes the whole
    // log.
    ds->RevertRecord();
    EXPECT_EQ(ds->FieldByName("NOME").AsString(), "Ana");
    ds->Edit();
    ds->FieldByName("NOME").SetAsString("Ana Maria");
    ds->Post();
    ds->MergeChangeLog();
    EXPECT_EQ(ds->ChangeCount(), 0);
    // After the merge the new value is the baseline, so there is nothing left to go back to.
    EXPECT_EQ(ds->FieldByName("NOME").OldValue().AsString(), "Ana Maria");
}

TEST(DataSetChangeLog, DeletingAnInsertedRecordLeavesNoChange) {
    auto ds = People(1);
    ds->Append();
    ds->FieldByName("ID").SetAsInteger(2);
    ds->Post();
    ds->Delete();
    // The insert and the delete cancel out, so a record that was never in the baseline leaves no
    // trace in the log.
    EXPECT_EQ(ds->ChangeCount(), 0);
}

TEST(DataSetChangeLog, DataCopiesContentAndChangeLog) {
    auto ds = People(2);
    ds->Edit();
    ds->FieldByName("NOME").SetAsString("X");
    ds->Post();
    TClientDataSet copy("copy");
    // The copy has no fields of its own; they come with the data, as do the pending change and the
    // old value.
    copy.SetData(ds->Data());
    EXPECT_EQ(copy.RecordCount(), 2);
    EXPECT_EQ(copy.ChangeCount(), 1);
    EXPECT_EQ(copy.FieldByName("NOME").AsString(), "X");
    EXPECT_EQ(copy.FieldByName("NOME").OldValue().AsString(), "Ana");
    copy.Edit();
    copy.FieldByName("NOME").SetAsString("Y");
    copy.Post();
    EXPECT_EQ(ds->FieldByName("NOME").AsString(), "X") << "the copy is independent";
}

// ---------------------------------------------------------------------------
// Notifications

namespace {
// Keeps the notifications a linked control would get. deCheckBrowseMode is left out so that the
// lists hold only the changes and scrolls under test.
struct Recorder : db::TDataLink {
    std::vector<db::TDataEvent> events;
    void DataEvent(TDataSet&, db::TDataEvent e, TField*) override {
        if (e != db::deCheckBrowseMode) events.push_back(e);
    }
};
}  // namespace

TEST(DataSetControls, DisabledControlsGetOneChangeWhenEnabledAgain) {
    auto ds = People(3);
    Recorder rec;
    ds->AddDataLink(&rec);
    ds->DisableControls();
    // The cursor does move while controls are disabled; only the notices are held back, and two
    // moves end as a single deDataSetChange.
    ds->Next();
    ds->Next();
    EXPECT_TRUE(rec.events.empty());
    ds->EnableControls();
    EXPECT_EQ(rec.events, (std::vector<db::TDataEvent>{db::deDataSetChange}));
    rec.events.clear();
    ds->Prior();
    EXPECT_EQ(rec.events, (std::vector<db::TDataEvent>{db::deDataSetScroll}));
    // The recorder is declared after the dataset and so is destroyed before it; unlinking keeps
    // the dataset from holding a pointer to a dead object.
    ds->RemoveDataLink(&rec);
}

// ---------------------------------------------------------------------------
// Nested detail rows in memory

TEST(DataSetNested, DetailRowsFollowTheMasterRecordAndItsChanges) {
    TClientDataSet master("Pedido");
    db::TFieldDef id{"ID", db::ftInteger};
    db::TFieldDef items{"ITEMS", db::ftDataSet};
    items.childDefs = {db::TFieldDef{"ITEM", db::ftInteger}, db::TFieldDef{"PRODUTO", db::ftString, 14}};
    master.FieldDefs() = {id, items};
    master.CreateDataSet();
    TClientDataSet detail("Items");
    // The detail is never created by itself: tying it to the master's field opens it, with the
    // columns given in childDefs.
    detail.SetDataSetField(&master.FieldByName("ITEMS"));
    ASSERT_TRUE(detail.Active());

    for (int order = 1; order <= 2; ++order) {
        master.Append();
        master.FieldByName("ID").SetAsInteger(order);
        // Order 1 gets one item and order 2 gets two, so the counts tell which master record the
        // detail is showing. Items are posted while the master record is still being inserted.
        for (int item = 1; item <= order; ++item) {
            detail.Append();
            detail.FieldByName("ITEM").SetAsInteger(item);
            detail.FieldByName("PRODUTO").SetAsString("P" + std::to_string(order));
            detail.Post();
        }
        master.Post();
    }
    // Two master records plus 1 + 2 detail rows: the master's count includes those of its details.
    EXPECT_EQ(master.ChangeCount(), 5);
    master.First();
    EXPECT_EQ(detail.RecordCount(), 1);
    master.Next();
    EXPECT_EQ(detail.RecordCount(), 2);
    EXPECT_EQ(detail.FieldByName("PRODUTO").AsString(), "P2");

    master.MergeChangeLog();
    // Editing a detail row puts the master in edit; cancelling the master drops it.
    detail.Edit();
    EXPECT_EQ(master.State(), db::dsEdit);
    detail.FieldByName("PRODUTO").SetAsString("MUDOU");
    detail.Post();
    // The detail row had already been posted, yet it goes back too: a detail's changes are final
    // only once the master is posted.
    master.Cancel();
    EXPECT_EQ(detail.FieldByName("PRODUTO").AsString(), "P2");
    EXPECT_EQ(master.ChangeCount(), 0);

    detail.Last();
    detail.Delete();
    // Possible without a call to Edit because deleting the detail row, like editing one, puts the
    // master in edit.
    master.Post();
    EXPECT_EQ(master.ChangeCount(), 2) << "the master record and its deleted item";
    master.CancelUpdates();
    // Cancelling on the master also brings back the deleted detail row.
    EXPECT_EQ(detail.RecordCount(), 2);
}
