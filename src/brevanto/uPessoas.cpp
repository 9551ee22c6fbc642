/*
 * Gives person records their text columns, document edit masks and photo, on top of the dataset
 * access inherited from TAddrBizObj. Construction hooks the opening of qryDados, which is when the
 * masks are applied; the accessors go by column name through the inherited Texto and SetTexto. The
 * picture for a row without photo comes from a process-wide pointer that has to be registered
 * beforehand.
 */
#include "uPessoas.h"

#include "ov_api/uLogger.h"

namespace brevanto {

namespace {

std::shared_ptr<IImageLists>& ImageListsRef() {
    static std::shared_ptr<IImageLists> lists;
    return lists;
}

}  // namespace

// Returns a copy of the shared pointer, so a caller in the middle of drawing keeps its lists alive
// even if others are registered meanwhile.
std::shared_ptr<IImageLists> ImageLists() { return ImageListsRef(); }

void SetImageLists(std::shared_ptr<IImageLists> lists) { ImageListsRef() = std::move(lists); }

TPessoas::TPessoas(db::Database* database, db::Transaction* transaction) : TAddrBizObj(database, transaction) {
    Montar();
}

void TPessoas::Montar() {
    // The handler captures this, so it must not run after the object is gone. A derived class that
    // assigns AfterOpen again replaces it and loses the masks unless its own handler calls
    // qryDadosAfterOpen.
    qryDados.AfterOpen = [this](db::TDataSet& ds) { qryDadosAfterOpen(ds); };
}

void TPessoas::qryDadosAfterOpen(db::TDataSet& ds) {
    // A table may have only one of the two document columns, or neither; an absent one is skipped.
    if (db::TField* f = ds.FindField("ACGC")) f->SetEditMask("99.999.999/9999-99;0;_");
    // The 0 in the mask's second section keeps the punctuation out of the field: 123.456.789-00 is
    // stored as 12345678900.
    if (db::TField* f = ds.FindField("ACPF")) f->SetEditMask("999.999.999-99;0;_");
}

void TPessoas::SetRazaoSocial(const std::string& valor) { SetTexto("ARazaoSocial", valor); }
std::string TPessoas::GetRazaoSocial() { return Texto("ARazaoSocial"); }
void TPessoas::SetFantasia(const std::string& valor) { SetTexto("AFantasia", valor); }
std::string TPessoas::GetFantasia() { return Texto("AFantasia"); }
void TPessoas::SetApelido(const std::string& valor) { SetTexto("AApelido", valor); }
std::string TPessoas::GetApelido() { return Texto("AApelido"); }
void TPessoas::SetTipo(const std::string& valor) { SetTexto("ATipo", valor); }
std::string TPessoas::GetTipo() { return Texto("ATipo"); }
void TPessoas::SetCGC(const std::string& valor) { SetTexto("ACGC", valor); }
std::string TPessoas::GetCGC() { return Texto("ACGC"); }
void TPessoas::SetCGF(const std::string& valor) { SetTexto("ACGF", valor); }
std::string TPessoas::GetCGF() { return Texto("ACGF"); }
void TPessoas::SetCPF(const std::string& valor) { SetTexto("ACPF", valor); }
std::string TPessoas::GetCPF() { return Texto("ACPF"); }
void TPessoas::SetRG(const std::string& valor) { SetTexto("ARG", valor); }
std::string TPessoas::GetRG() { return Texto("ARG"); }
void TPessoas::SetObservacoes(const std::string& valor) { SetTexto("Observacoes", valor); }
std::string TPessoas::GetObservacoes() { return Texto("Observacoes"); }
void TPessoas::SetCodBanco(const std::string& valor) { SetTexto("ACodBanco", valor); }
std::string TPessoas::GetCodBanco() { return Texto("ACodBanco"); }
void TPessoas::SetAgencia(const std::string& valor) { SetTexto("AAgencia", valor); }
std::string TPessoas::GetAgencia() { return Texto("AAgencia"); }
void TPessoas::SetConta(const std::string& valor) { SetTexto("AConta", valor); }
std::string TPessoas::GetConta() { return Texto("AConta"); }
void TPessoas::SetContato(const std::string& valor) { SetTexto("AContato", valor); }

void TPessoas::CarregarFoto(IBitmap& bitmap) {
    core::GetLogger()->Debug("Carregando foto do usuário...");
    db::TField& foto = DataSet().FieldByName("GFoto");
    if (foto.IsNull()) {
        // With no lists registered the bitmap stays as the caller passed it, including any picture
        // it already held.
        if (std::shared_ptr<IImageLists> lists = ImageLists()) lists->GetBitmapSemFotoUsuario(0, bitmap);
    } else {
        bitmap.LoadFromBytes(foto.AsString());
    }
    core::GetLogger()->Debug("Foto carregada com sucesso");
}

}  // namespace brevanto
