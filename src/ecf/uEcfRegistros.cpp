// The records the drivers hand out: last Z reduction, totalisers, payment methods.
#include "uEcfRegistros.h"

#include "rtl/Format.h"

namespace ecf {

// Turns a stored Z-reduction record into text and finds entries in the totaliser and payment-form
// lists. TextoFormatado writes the record's fields in a fixed order and then walks its totaliser
// list, taking each code from CodigoFormatado, so the layout of a code is decided in one place.
// Both Localizar methods search from the front, step over null entries and give a null pointer
// when nothing matches. Nothing here changes a record.
std::string TTotalizador::CodigoFormatado() const {
    if (codigo_.empty()) return codigo_;
    char first = codigo_[0];
    if (first == 'T' || first == ',' || first == 'S') {
        // Characters 2 and 3 as they stand (a one-digit position gives one character).
        std::string posicao = codigo_.size() > 1 ? codigo_.substr(1, 2) : std::string();
        // The rate is held in percent, so 18 becomes 1800 and 7 becomes 0700; the position goes
        // ahead of the letter.
        return posicao + first + rtl::FormatFloat("0000", static_cast<long double>(aliquota_) * 100.0L);
    }
    return codigo_;
}

std::shared_ptr<ITotalizador> ITotalizadores::Localizar(const std::string& codigo) const {
    for (const auto& item : items_)
        if (item && item->GetCodigo() == codigo) return item;
    return nullptr;
}

std::shared_ptr<IMeioPgto> IMeiosPgto::Localizar(const std::string& descricao) const {
    for (const auto& item : items_)
        if (item && item->GetDescricao() == descricao) return item;
    return nullptr;
}

std::string TDadosUltimaRZ::TextoFormatado() const {
    std::string out;
    auto linha = [&out](const std::string& s) { out += s + "\r\n"; };
    // The label is itself the format string, so it must hold one directive that fits an int here,
    // or a Currency in valor.
    auto contador = [&](const char* label, int v) { linha(rtl::Format(label, v)); };
    auto valor = [&](const char* label, Currency v) { linha(rtl::Format(label, v)); };
    contador("COO     = %.6d", COO_);
    contador("COO_INI = %.6d", COOInicial_);
    contador("COO_FIN = %.6d", COOFinal_);
    contador("CDC     = %.6d", CDC_);
    contador("GRG     = %.6d", GRG_);
    contador("CRZ     = %.6d", CRZ_);
    contador("CFD     = %.6d", CFD_);
    contador("GNF     = %.6d", GNF_);
    contador("CCF     = %.6d", CCF_);
    contador("CER     = %.6d", CER_);
    contador("CFC     = %.6d", CFC_);
    contador("CRO     = %.6d", CRO_);
    linha(rtl::Format("Data Mov    = %s", rtl::DateToStr(DataMovimento_)));
    valor("Acres ICMS  = %.2n", AcrescimoICMS_);
    valor("Desc. ICMS  = %.2n", DescontoICMS_);
    valor("Canc. ICMS  = %.2n", CancelamentoICMS_);
    valor("Acres ISS   = %.2n", AcrescimoISS_);
    valor("Desc. ISS   = %.2n", DescontoISS_);
    valor("Canc. ISS   = %.2n", CancelamentoISS_);
    valor("Acres NF    = %.2n", AcrescimoNF_);
    valor("Desc. NF    = %.2n", DescontoNF_);
    valor("Canc. NF    = %.2n", CancelamentoNF_);
    valor("GT          = %.2n", GT_);
    // VendaBrutaDiaria_ is a floating value and goes to Format directly; valor would turn it into
    // a Currency first.
    linha(rtl::Format("Vda. Brt Dia= %.2n", VendaBrutaDiaria_));
    valor("Sangrias    = %.2n", Sangrias_);
    valor("Suprimentos = %.2n", Suprimentos_);
    valor("Isentas ICMS= %.2n", IsentoICMS_);
    valor("Isentas ISS = %.2n", IsentoISS_);
    valor("N Incid ICMS= %.2n", NaoIncidenciaICMS_);
    valor("N Incid ISS = %.2n", NaoIncidenciaISS_);
    valor("S Trib  ICMS= %.2n", SubstituicaoICMS_);
    valor("S Trib  ISS = %.2n", SubstituicaoISS_);
    linha(std::string(44, '-'));
    // SetTotalizadores accepts a null pointer; the text then ends at the hyphens.
    if (totalizadores_)
        for (int i = 0; i < totalizadores_->GetCount(); ++i) {
            auto t = totalizadores_->Get(i);
            // The code takes ten columns, padded on the right or cut, so the equals signs line up.
            if (t) linha(rtl::Format("%-10.10s = %.2n", t->CodigoFormatado(), t->GetValor()));
        }
    return out;
}

}  // namespace ecf
