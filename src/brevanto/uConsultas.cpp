/*
 * Runs an SQL text through a query and a provider into an in-memory client dataset, to which most
 * calls are forwarded. Text flows one way: the builder writes into the SQL list, and the list's
 * change handler closes the rows and hands the text to the dataset as its command. Editing the
 * list directly takes the same path from there on, but leaves the builder as it was.
 */
#include "uConsultas.h"

#include "ov_api/uSQL.h"

namespace brevanto {

// Members are destroyed in reverse order of declaration, so the dataset, provider and query are
// gone before manterVivo_ releases the session they use.
TConsulta::TConsulta(db::Database* database, db::Transaction* transaction, std::shared_ptr<void> manterVivo)
    : manterVivo_(std::move(manterVivo)),
      qryDados_(database, transaction, "qryDados"),
      dspDados_(&qryDados_, "dspDados"),
      cdsDados_("cdsDados") {
    dspDados_.Options |= db::poAllowCommandText;
    cdsDados_.SetProvider(&dspDados_);
    sql_.OnChange = [this] { SqlAlterado(); };
    sqlObj_ = core::TSQL::Create(0);
    sqlObj_->SetOnChange([this](core::ISQLObj& b) { sql_.SetText(b.SQL()); });
}

TConsulta::~TConsulta() {
    // A caller may still hold the builder obtained from SQLObj(), and its handler captures this
    // object, so it is detached before the object goes.
    sqlObj_->SetOnChange(nullptr);
    sql_.OnChange = nullptr;
    // An exception leaving a destructor would end the program, so failures on closing are dropped.
    try {
        cdsDados_.Close();
        qryDados_.Close();
    } catch (...) {
    }
}

void TConsulta::SqlAlterado() {
    cdsDados_.Close();
    cdsDados_.SetCommandText(sql_.Text());
}

void TConsulta::SetSQL(const db::TSQLStrings& lista) {
    if (lista.Text() == sql_.Text()) return;
    cdsDados_.Close();
    // EndUpdate has to pair with BeginUpdate on the failing path too, hence the catch that ends
    // the update and rethrows.
    sql_.BeginUpdate();
    try {
        sql_.Assign(lista);
    } catch (...) {
        sql_.EndUpdate();
        throw;
    }
    sql_.EndUpdate();
}

bool TConsulta::Eof() { return cdsDados_.Eof(); }
bool TConsulta::Bof() { return cdsDados_.Bof(); }
db::TFields& TConsulta::Fields() { return cdsDados_.Fields(); }
db::TParams& TConsulta::Params() { return cdsDados_.Params(); }
bool TConsulta::IsEmpty() { return cdsDados_.IsEmpty(); }

rtl::Variant TConsulta::GetFieldValue(std::string_view campo) { return cdsDados_.GetFieldValue(campo); }

void TConsulta::SetFieldValue(std::string_view campo, const rtl::Variant& valor) {
    cdsDados_.SetFieldValue(campo, valor);
}

std::int32_t TConsulta::RowsAffected() { return static_cast<std::int32_t>(cdsDados_.RowsAffected()); }

std::shared_ptr<db::TDataPacket> TConsulta::Data() { return cdsDados_.Data(); }

void TConsulta::Refresh() { cdsDados_.Refresh(); }
void TConsulta::Close() { cdsDados_.Close(); }
void TConsulta::Execute() { cdsDados_.Execute(); }
void TConsulta::First() { cdsDados_.First(); }
void TConsulta::Last() { cdsDados_.Last(); }
void TConsulta::Next() { cdsDados_.Next(); }
void TConsulta::Open() { cdsDados_.Open(); }
void TConsulta::Prior() { cdsDados_.Prior(); }
void TConsulta::Edit() { cdsDados_.Edit(); }
void TConsulta::Insert() { cdsDados_.Insert(); }
void TConsulta::Delete() { cdsDados_.Delete(); }
void TConsulta::Cancel() { cdsDados_.Cancel(); }
void TConsulta::Post() { cdsDados_.Post(); }
std::int32_t TConsulta::ApplyUpdates() { return cdsDados_.ApplyUpdates(0); }
void TConsulta::DisableControls() { cdsDados_.DisableControls(); }
void TConsulta::EnableControls() { cdsDados_.EnableControls(); }
db::TField& TConsulta::FieldByName(std::string_view campo) { return cdsDados_.FieldByName(campo); }
db::TField* TConsulta::FindField(std::string_view campo) { return cdsDados_.FindField(campo); }
db::TParam& TConsulta::ParamByName(std::string_view nome) { return cdsDados_.ParamByName(nome); }

}  // namespace brevanto
