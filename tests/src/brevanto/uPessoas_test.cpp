/*
 * Checks the person record: where its picture comes from, the edit masks of its document columns,
 * and the accessors that wrap single columns. Fake bitmaps and image lists note the source of a
 * picture as text, so no real image is needed. The tests share two rows created once for the
 * suite, one without a picture and one with, so edits must not be saved.
 */
#include "brevanto/uPessoas.h"

#include <gtest/gtest.h>

#include "BizObjTeste.h"

using namespace brevanto;

namespace {

// The prefix in origem tells which path filled the bitmap: "coluna:" for bytes loaded from the
// record, "semfoto:" for the stock picture.
struct BitmapFalso : IBitmap {
    std::string origem;
    void LoadFromBytes(const std::string& dados) override { origem = "coluna:" + dados; }
};

struct ImageListsFalsas : IImageLists {
    void GetBitmapSemFotoUsuario(int indice, IBitmap& bitmap) override {
        // The cast requires that the bitmap passed in is a BitmapFalso, as it is in these tests.
        static_cast<BitmapFalso&>(bitmap).origem = "semfoto:" + std::to_string(indice);
    }
};

class PessoasTest : public teste::ConexaoTest {
public:
    // Runs once for the whole suite. Row 1 leaves GFOTO null and row 2 stores four bytes in it,
    // which selects the two picture paths.
    static void SetUpTestSuite() {
        PrepararBanco({teste::kTabelaPessoas});
        ExecutarFora("insert into T_PESSOA (ID, NOME, ACGC, ACPF) values (1, 'Sem foto', '12345678000195', '')");
        ExecutarFora("insert into T_PESSOA (ID, NOME, GFOTO) values (2, 'Com foto', x'FFD8FFE0')");
    }

protected:
    // The image lists are global; clearing them keeps the test that needs none independent of the
    // order in which tests run.
    void TearDown() override { SetImageLists(nullptr); }
};

}  // namespace

TEST_F(PessoasTest, CarregarFotoUsesTheStoredPictureOrTheStockOne) {
    SetImageLists(std::make_shared<ImageListsFalsas>());
    teste::TPessoaTeste m(BancoPadrao(), TransacaoPadrao());
    ASSERT_TRUE(m.Localizar(1));
    BitmapFalso semFoto;
    m.CarregarFoto(semFoto);
    // The stock picture is asked for by index 0.
    EXPECT_EQ(semFoto.origem, "semfoto:0");

    ASSERT_TRUE(m.Localizar(2));
    BitmapFalso comFoto;
    m.CarregarFoto(comFoto);
    EXPECT_EQ(comFoto.origem, std::string("coluna:") + "\xFF\xD8\xFF\xE0");
}

// The row has no picture and there is no list to supply one, so the marker text must survive: the
// call neither fails nor clears the bitmap.
TEST_F(PessoasTest, CarregarFotoWithoutImageListsLeavesTheBitmapAlone) {
    teste::TPessoaTeste m(BancoPadrao(), TransacaoPadrao());
    ASSERT_TRUE(m.Localizar(1));
    BitmapFalso b;
    b.origem = "intacto";
    m.CarregarFoto(b);
    EXPECT_EQ(b.origem, "intacto");
}

TEST_F(PessoasTest, DocumentColumnsGetEditMasksWhenOpened) {
    teste::TPessoaTeste m(BancoPadrao(), TransacaoPadrao());
    ASSERT_TRUE(m.Localizar(1));
    // In the mask, the 0 after the first semicolon says that the punctuation is not stored, and
    // the underscore marks blank positions. The mask belongs to the column and not to the value,
    // so the empty ACPF has one too.
    EXPECT_EQ(m.FieldByName("ACGC").EditMask(), "99.999.999/9999-99;0;_");
    EXPECT_EQ(m.FieldByName("ACPF").EditMask(), "999.999.999-99;0;_");
    EXPECT_EQ(m.FieldByName("ACGC").AsString(), "12345678000195") << "the stored value keeps the digits";
    EXPECT_EQ(m.FieldByName("NOME").EditMask(), "");
}

TEST_F(PessoasTest, PersonAccessorsReadAndWriteTheirColumns) {
    using Set = void (TPessoas::*)(const std::string&);
    using Get = std::string (TPessoas::*)();
    // Ties a column name to its setter and getter. Reading the column by name as well catches a
    // pair that agrees with itself but uses the wrong column.
    struct Caso {
        const char* coluna;
        Set set;
        Get get;
    };
    const Caso casos[] = {
        {"ARAZAOSOCIAL", &TPessoas::SetRazaoSocial, &TPessoas::GetRazaoSocial},
        {"AFANTASIA", &TPessoas::SetFantasia, &TPessoas::GetFantasia},
        {"AAPELIDO", &TPessoas::SetApelido, &TPessoas::GetApelido},
        {"ATIPO", &TPessoas::SetTipo, &TPessoas::GetTipo},
        {"ACGC", &TPessoas::SetCGC, &TPessoas::GetCGC},
        {"ACGF", &TPessoas::SetCGF, &TPessoas::GetCGF},
        {"ACPF", &TPessoas::SetCPF, &TPessoas::GetCPF},
        {"ARG", &TPessoas::SetRG, &TPessoas::GetRG},
        {"OBSERVACOES", &TPessoas::SetObservacoes, &TPessoas::GetObservacoes},
        {"ACODBANCO", &TPessoas::SetCodBanco, &TPessoas::GetCodBanco},
        {"AAGENCIA", &TPessoas::SetAgencia, &TPessoas::GetAgencia},
        {"ACONTA", &TPessoas::SetConta, &TPessoas::GetConta},
    };
    teste::TPessoaTeste m(BancoPadrao(), TransacaoPadrao());
    ASSERT_TRUE(m.Localizar(1));
    // The row must be in edit mode before the setters write to it. The Cancel at the end discards
    // everything, so the shared row 1 stays as it was created.
    m.Edit();
    for (const Caso& c : casos) {
        (m.*c.set)("X");
        EXPECT_EQ(m.FieldByName(c.coluna).AsString(), "X") << c.coluna;
        EXPECT_EQ((m.*c.get)(), "X") << c.coluna;
    }
    m.SetContato("Joana");
    EXPECT_EQ(m.FieldByName("ACONTATO").AsString(), "Joana");
    m.SetNome("Outro nome");
    EXPECT_EQ(m.GetNome(), "Outro nome");
    EXPECT_EQ(m.GetCodigo().AsInteger(), 1);
    m.Cancel();
}
