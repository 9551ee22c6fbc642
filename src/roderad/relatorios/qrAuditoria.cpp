/*
 * Prints the stock audit of one product in one company over a period, with the movements grouped
 * by sector, totals per sector and a comparison with the recorded stock. Criar works out the
 * period, builds the report and binds the query parameters; the constructor lays out the bands and
 * attaches their print callbacks; Executar previews or prints the result. The callbacks share
 * running sums: the sector heading sets the starting quantity, the detail lines add to the sums,
 * and the sector footer shows and then clears them. They read the current row of qryDados, so
 * their results depend on the order in which the bands print.
 */
#include "qrAuditoria.h"

#include <utility>

#include <QCoreApplication>

#include "db/Firebird.h"
#include "ov_api/uExceptions.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"

namespace roderad {

namespace {

report::TFont Fonte(double tamanho, bool negrito = false) {
    report::TFont f;
    f.Name = "Arial";
    f.Size = tamanho;
    f.Bold = negrito;
    return f;
}

// Places any control that has these members and returns it. The height is fixed at 14, which the
// row spacing of the bands has to allow for.
template <class T>
T& Colocar(T& c, double left, double top, double width, const report::TFont& fonte,
           report::TAlignment al = report::TAlignment::Left) {
    c.Left = left;
    c.Top = top;
    c.Width = width;
    c.Height = 14;
    c.Font = fonte;
    c.Alignment = al;
    return c;
}

// The date of the product's first stock movement in the company (the zero
// date when it has none).
rtl::TDateTime DataImplantacao(db::Database& banco, const std::string& produto, const std::string& empresa) {
    // The lookup runs in a short read transaction of its own, apart from the report's query. The
    // first movement is the one with the lowest icontador, not the one with the earliest date.
    db::Transaction tx(banco);
    tx.SetParams({"concurrency", "nowait", "read"});
    tx.Start();
    db::Statement st(banco, tx,
                     "select dimplantacao\n"
                     "from movestoq m\n"
                     " inner join (\n"
                     "   select min(icontador) id\n"
                     "   from movestoq\n"
                     "   where acodproduto = :acodproduto and acodempresa = :acodempresa\n"
                     " ) i on (m.icontador = i.id)");
    st.SetParam("acodproduto", rtl::Variant(produto));
    st.SetParam("acodempresa", rtl::Variant(empresa));
    st.Open();
    // Stays 0 when the product has no movement: min() then gives a null id, the join matches
    // nothing and no row comes back. A null date on the row found also leaves 0.
    rtl::TDateTime data = 0;
    if (st.Fetch() && !st.IsNull(0)) data = st.AsDateTime(0);
    // The cursor is closed before the transaction it reads in is committed.
    st.Close();
    tx.Commit();
    return data;
}

}  // namespace

// A label's initialiser uses the band that holds it, so the band must be initialised first. C++
// follows the order in which the class declares the members, not the order written here, so the
// declarations have to keep bands before their labels.
TqrAuditoria::TqrAuditoria(TAmbienteRelatorio ambiente)
    : TqrGenHeader(std::move(ambiente)),
      ChildBand1(QRBand1.AddChild("ChildBand1")),
      qrlPeriodo(ChildBand1.Add<report::TQRLabel>("qrlPeriodo")),
      qrgSetor(AddGroup("qrgSetor")),
      qrlEstoqInicial(qrgSetor.Add<report::TQRLabel>("qrlEstoqInicial")),
      qrbDetail(AddBand("qrbDetail", report::TQRBandType::Detail)),
      qrbSumario(AddBand("qrbSumario", report::TQRBandType::GroupFooter)),
      qrlTotalEntradas(qrbSumario.Add<report::TQRLabel>("qrlTotalEntradas")),
      qrlTotalSaidas(qrbSumario.Add<report::TQRLabel>("qrlTotalSaidas")),
      qrlTotalEsperado(qrbSumario.Add<report::TQRLabel>("qrlTotalEsperado")),
      qrbComparativo(qrbSumario.AddChild("qrbComparativo")),
      qrlEsperado(qrbComparativo.Add<report::TQRLabel>("qrlEsperado")),
      qrlAtual(qrbComparativo.Add<report::TQRLabel>("qrlAtual")),
      qrlReservado(qrbComparativo.Add<report::TQRLabel>("qrlReservado")),
      qrlBloqueado(qrbComparativo.Add<report::TQRLabel>("qrlBloqueado")),
      qrlDiferenca(qrbComparativo.Add<report::TQRLabel>("qrlDiferenca")) {
    Name = "qrAuditoria";
    Page.Orientation = report::TQROrientation::Landscape;

    const auto normal = Fonte(7);
    const auto negrito = Fonte(7, true);
    const auto right = report::TAlignment::Right;

    // Product and period under the page header.
    ChildBand1.Height = 20;
    ChildBand1.Frame.DrawBottom = true;
    // For fixed texts whose control is not needed after the constructor; labels filled at run time
    // are members instead.
    auto rotulo = [](report::TQRCustomBand& b, const char* nome, const char* texto, double left, double top,
                     const report::TFont& f) -> report::TQRLabel& {
        auto& l = b.Add<report::TQRLabel>(nome);
        Colocar(l, left, top, 80, f);
        l.Caption = texto;
        return l;
    };
    // Binds a text to a column of qryDados, which belongs to the report, so the pointer lives as
    // long as the control needs it. AutoSize is off so that the given width holds and the column
    // stays aligned with its title.
    auto campo = [this](report::TQRCustomBand& b, const char* nome, const char* field, const char* mascara, double left,
                        double top, double width, const report::TFont& f,
                        report::TAlignment al = report::TAlignment::Left) -> report::TQRDBText& {
        auto& t = b.Add<report::TQRDBText>(nome);
        Colocar(t, left, top, width, f, al);
        t.AutoSize = false;
        t.DataSet = &qryDados;
        t.DataField = field;
        t.Mask = mascara;
        return t;
    };
    rotulo(ChildBand1, "QRLabel7", "Código:", 4, 3, negrito);
    campo(ChildBand1, "QRDBText1", "ACODPRODUTO", "", 44, 3, 90, normal);
    rotulo(ChildBand1, "QRLabel8", "Descrição:", 140, 3, negrito);
    campo(ChildBand1, "QRDBText2", "ADESCRICAO", "", 194, 3, 330, normal);
    rotulo(ChildBand1, "QRLabel9", "Referência:", 530, 3, negrito);
    campo(ChildBand1, "QRDBText3", "AREFERENCIA", "", 590, 3, 160, normal);
    // Just the place is set here; Criar writes the text, as the period is known there.
    Colocar(qrlPeriodo, 760, 3, 280, negrito);

    // The sector heading with the column titles and the previous quantity.
    qrgSetor.Expression = "NOME_SETOR";
    qrgSetor.ReprintOnNewPage = true;
    qrgSetor.Height = 34;
    qrgSetor.Color = report::RGB(200, 200, 200);
    qrgSetor.Frame.DrawBottom = true;
    qrgSetor.FooterBand = &qrbSumario;
    campo(qrgSetor, "qrdbNomeSetor", "NOME_SETOR", "", 4, 2, 400, Fonte(8, true));
    rotulo(qrgSetor, "QRLabel10", "Quant. Anterior:", 760, 2, negrito);
    Colocar(qrlEstoqInicial, 850, 2, 120, negrito, right);
    qrlEstoqInicial.AutoSize = false;
    struct TituloColuna {
        const char* nome;
        const char* texto;
        double left, width;
        report::TAlignment al;
    };
    // Left and width repeat those of the detail fields below, and the totals use the same places
    // for the three quantity columns: the entries sit at 340 with width 80 in the heading, the
    // lines and the totals. Moving a column means changing them together.
    const TituloColuna titulos[] = {
        {"QRLabel11", "Participante", 4, 220, report::TAlignment::Left},
        {"QRLabel12", "Data/Hora", 228, 110, report::TAlignment::Left},
        {"QRLabel13", "Entrada", 340, 80, right},
        {"QRLabel14", "Saída", 422, 80, right},
        {"QRLabel16", "Saldo", 504, 80, right},
        {"QRLabel17", "Usuário", 590, 110, report::TAlignment::Left},
        {"QRLabel18", "Observação", 704, 280, report::TAlignment::Left},
        {"QRLabel19", "CFOP", 990, 50, report::TAlignment::Left},
    };
    for (const auto& t : titulos) {
        auto& l = qrgSetor.Add<report::TQRLabel>(t.nome);
        Colocar(l, t.left, 18, t.width, negrito, t.al);
        l.AutoSize = false;
        l.Caption = t.texto;
    }

    // One line per movement.
    qrbDetail.Height = 15;
    campo(qrbDetail, "qrdbParticipante", "PARTICIPANTE", "", 4, 1, 220, normal);
    // In the mask mm is the month and nn the minutes.
    campo(qrbDetail, "qrdbData", "DIMPLANTACAO", "dd/mm/yyyy hh:nn:ss", 228, 1, 110, normal);
    // The quantity mask shows up to three decimals and no trailing zeros: 1234.5 prints with one
    // decimal, 1234 with none.
    campo(qrbDetail, "qrdbEntrada", "QUANT_ENT", "###,##0.###", 340, 1, 80, normal, right);
    campo(qrbDetail, "qrdbSaida", "QUANT_SAI", "###,##0.###", 422, 1, 80, normal, right);
    campo(qrbDetail, "qrdbSaldo", "QUANT_FIN", "###,##0.###", 504, 1, 80, normal, right);
    campo(qrbDetail, "qrdbUsuario", "ANOMEUSUARIO", "", 590, 1, 110, normal);
    campo(qrbDetail, "qrdbObservacao", "AOBSERVACAO", "", 704, 1, 280, normal);
    campo(qrbDetail, "qrdbCfop", "CFOP", "", 990, 1, 50, normal);

    // The sector's totals and the comparison with the recorded stock.
    qrbSumario.Height = 18;
    qrbSumario.Frame.DrawTop = qrbSumario.Frame.DrawBottom = true;
    rotulo(qrbSumario, "QRLabel20", "TOTAIS:", 228, 2, negrito);
    for (auto* l : {&qrlTotalEntradas, &qrlTotalSaidas, &qrlTotalEsperado}) l->AutoSize = false;
    Colocar(qrlTotalEntradas, 340, 2, 80, negrito, right);
    Colocar(qrlTotalSaidas, 422, 2, 80, negrito, right);
    Colocar(qrlTotalEsperado, 504, 2, 80, negrito, right);

    // Five rows 15 apart starting at 2: the last begins at 2 + 15 * 4 = 62 and ends at 76, inside
    // the height of 80.
    qrbComparativo.Height = 80;
    const char* const rotulos[] = {
        "ESTOQUE ESPERADO:", "ESTOQUE ATUAL(-):", "ESTOQUE RESERVADO(-):", "ESTOQUE BLOQUEADO(-):", "DIFERENÇA(=):"};
    // Paired by index with the captions above. A further row needs an entry in both arrays, a
    // higher loop limit and a taller band.
    report::TQRLabel* valores[] = {&qrlEsperado, &qrlAtual, &qrlReservado, &qrlBloqueado, &qrlDiferenca};
    for (int i = 0; i < 5; ++i) {
        auto& l = qrbComparativo.Add<report::TQRLabel>("QRLabelComp" + std::to_string(i + 1));
        Colocar(l, 340, 2 + 15 * i, 140, negrito);
        l.Caption = rotulos[i];
        Colocar(*valores[i], 480, 2 + 15 * i, 120, negrito, right);
        valores[i]->AutoSize = false;
    }

    // The left joins keep a movement whose product, stock record, sector or user is not found,
    // with those columns null. The movement quantities come from the procedure through a.*, and
    // the recorded stock is matched by sector as well as by product and company. Criar fills the
    // four parameters.
    qryDados.SetSQLText(
        "/* TqrAuditoria */\n"
        "select s.nome nome_setor, s.sigla, p.acodproduto, p.adescricao, p.areferencia, p.aunidade, a.*, "
        "u.anomeusuario,\n"
        "  pe.nestoqatual, pe.nestoqreserv, pe.nestoqbloq, pe.dencerramento, pe.nestoqinicial\n"
        "from sp_get_auditoria_estoque(:acodproduto, :acodempresa, :dt_ini, :dt_fin) a\n"
        "  left join produtos p on (a.acodproduto = p.acodproduto and a.acodempresa = p.acodempresa)\n"
        "  left join produtos_estoque pe on (a.acodproduto = pe.acodproduto and a.acodempresa = pe.acodempresa "
        "and a.setor_id = pe.setor_id)\n"
        "  left join setores_emp s on (a.setor_id = s.id)\n"
        "  left join usuarios u on (a.usuario_id = u.acodusuario)");

    // Starting quantity and partial sums restart together while the sector sums go on, so a
    // heading that prints again within a sector keeps the expected stock right. Starting at 100
    // with 20 in and 5 out gives 115; if the next heading reads QUANT_INI 115 and 10 more come in,
    // the result is 115 + 10 = 125, with sector entries of 30.
    qrgSetor.BeforePrint = [this](report::TQRCustomBand&, bool&) {
        EntradasParciais = 0;
        SaidasParciais = 0;
        EstoqueInicial = Campo("QUANT_INI");
        qrlEstoqInicial.Caption = Quantidade(EstoqueInicial, Unidade(), false);
    };
    // The colour is set on both outcomes because the same controls serve all the lines; otherwise
    // the red of one line would remain on the next. The flag is trimmed before it is compared, and
    // a missing or null one counts as black.
    qrbDetail.BeforePrint = [this](report::TQRCustomBand& banda, bool&) {
        const db::TField* f = qryDados.FindField("AG_MARC_PRECO");
        const bool vermelho = f && !f->IsNull() && rtl::Trim(f->AsString()) == "T";
        for (const auto& c : banda.Controls()) c->Font.Color = vermelho ? report::RGB(255, 0, 0) : report::clBlack;
    };
    qrbDetail.AfterPrint = [this](report::TQRCustomBand&, bool impressa) {
        // Adding after printing, and just for a band that did print, keeps the totals equal to the
        // sum of the lines on paper.
        if (!impressa) return;
        const double ent = Campo("QUANT_ENT");
        const double sai = Campo("QUANT_SAI");
        EntradasParciais += ent;
        EntradasSetor += ent;
        SaidasParciais += sai;
        SaidasSetor += sai;
    };
    // Expected stock uses the partial sums, which belong to EstoqueInicial, while the entry and
    // exit totals use the sector sums. With 100 at the start, 30 in and 10 out, 120 is expected;
    // against 90 current, 20 reserved and 5 blocked the difference is 120 - 90 - 20 - 5 = 5. Zero
    // means the records agree with the movements. The labels of the comparison band below are
    // filled here too.
    qrbSumario.BeforePrint = [this](report::TQRCustomBand&, bool&) {
        const std::string un = Unidade();
        const double esperado = EstoqueInicial + EntradasParciais - SaidasParciais;
        const double atual = Campo("NESTOQATUAL");
        const double reservado = Campo("NESTOQRESERV");
        const double bloqueado = Campo("NESTOQBLOQ");
        qrlTotalEntradas.Caption = Quantidade(EntradasSetor, un, true);
        qrlTotalSaidas.Caption = Quantidade(SaidasSetor, un, true);
        qrlTotalEsperado.Caption = Quantidade(esperado, un, true);
        qrlEsperado.Caption = Quantidade(esperado, un, true);
        qrlAtual.Caption = Quantidade(atual, un, true);
        qrlReservado.Caption = Quantidade(reservado, un, true);
        qrlBloqueado.Caption = Quantidade(bloqueado, un, true);
        qrlDiferenca.Caption = Quantidade(esperado - atual - reservado - bloqueado, un, true);
    };
    // Cleared after the footer has shown them, so the next sector starts from zero. The heading
    // does not reset the sector sums, so without this they would run on into the next sector.
    qrbSumario.AfterPrint = [this](report::TQRCustomBand&, bool) {
        EntradasParciais = SaidasParciais = EntradasSetor = SaidasSetor = 0;
    };
}

TqrAuditoria::~TqrAuditoria() = default;

// The unit follows the number directly in the heading and after a space in the totals: 12 of KG
// gives "12KG" or "12 KG".
std::string TqrAuditoria::Quantidade(double valor, const std::string& unidade, bool espaco) {
    return rtl::FormatFloat("###,##0.###", valor) + (espaco ? " " : "") + unidade;
}

std::string TqrAuditoria::Unidade() const {
    // A missing or null unit gives an empty text, so the quantity is still printed.
    const db::TField* f = qryDados.FindField("AUNIDADE");
    return f && !f->IsNull() ? rtl::Trim(f->AsString()) : std::string();
}

double TqrAuditoria::Campo(const char* nome) const {
    // Null counts as zero, so a sector without a stock record compares against 0. A column name
    // the query does not have also gives 0 instead of an error, so check the spelling when adding
    // a field.
    const db::TField* f = qryDados.FindField(nome);
    return f && !f->IsNull() ? f->AsFloat() : 0.0;
}

// Runs before the report prints. The sums and the open rows of an earlier run of the same object
// are dropped before the base class does its part.
void TqrAuditoria::qrGenericoBeforePrint(bool& imprimir) {
    EstoqueInicial = 0;
    EntradasParciais = SaidasParciais = EntradasSetor = SaidasSetor = 0;
    qryDados.Close();
    TqrGenHeader::qrGenericoBeforePrint(imprimir);
}

std::unique_ptr<TqrAuditoria> TqrAuditoria::Criar(const TAmbienteRelatorio& ambiente, const rtl::Variant& dataIni,
                                                  const rtl::Variant& dataFin, const std::string& codProduto,
                                                  const std::string& codEmpresa, bool desdeImplantacao) {
    // A code made of blanks is refused as well, before the database is used.
    if (rtl::Trim(codProduto).empty()) throw core::EValidationError("O código do produto não foi informado.");
    db::Database& banco = ambiente.Banco();
    // A date may be missing as a null or as an empty variant; both mean that the caller gave none.
    const bool semInicio = dataIni.IsNull() || dataIni.IsEmpty();
    const bool semFim = dataFin.IsNull() || dataFin.IsEmpty();
    // desdeImplantacao wins over a given start date, and the first movement is looked up just when
    // it is needed. The time of day is cut off, so the period starts at midnight.
    const rtl::TDateTime inicio = (desdeImplantacao || semInicio)
                                      ? rtl::DateOf(DataImplantacao(banco, codProduto, codEmpresa))
                                      : rtl::DateOf(dataIni.AsDateTime());
    // The end is stretched to the last instant of its day, today when none is given. The same day
    // as start and end therefore covers that whole day.
    const rtl::TDateTime fim = rtl::EndOfTheDay(semFim ? rtl::Date() : dataFin.AsDateTime());

    auto r = std::make_unique<TqrAuditoria>(ambiente);
    // The comparison with the recorded stock only means something when the
    // period reaches today.
    if (rtl::Now() > fim) r->qrbComparativo.Enabled = false;
    r->qrlPeriodo.Caption = rtl::Format("Período de %s a %s", rtl::FormatDateTime("dd/mm/yy", inicio),
                                        rtl::FormatDateTime("dd/mm/yy", fim));
    // The names must match the placeholders in the constructor's SQL. The constructor sets no
    // values, so these have to be in place before the report is shown or printed.
    r->qryDados.ParamByName("acodempresa").SetValue(rtl::Variant(codEmpresa));
    r->qryDados.ParamByName("acodproduto").SetValue(rtl::Variant(codProduto));
    r->qryDados.ParamByName("dt_ini").SetValue(rtl::Variant::FromDate(inicio));
    r->qryDados.ParamByName("dt_fin").SetValue(rtl::Variant::FromDate(fim));
    r->Titulo = "AUDITORIA DO ESTOQUE (ANALITICO)";
    return r;
}

void TqrAuditoria::Executar(const TAmbienteRelatorio& ambiente, const rtl::Variant& dataIni,
                            const rtl::Variant& dataFin, const std::string& codProduto, const std::string& codEmpresa,
                            bool desdeImplantacao, bool preview) {
    auto r = Criar(ambiente, dataIni, dataFin, codProduto, codEmpresa, desdeImplantacao);
    if (preview) {
        r->Visualizar();
    } else {
        // Printed directly: the engine's progress window while it prints.
        r->ShowProgress = true;
        r->Imprimir();
    }
    // The report is destroyed before the pending events are processed, so they run with it already
    // gone.
    r.reset();
    QCoreApplication::processEvents();
}

void ExibirAuditoriaEstoque(const TAmbienteRelatorio& ambiente, const std::string& codProduto,
                            const std::string& codEmpresa) {
    // No dates and desdeImplantacao true: the preview runs from the product's first movement to
    // the end of today, so the comparison band stays enabled.
    TqrAuditoria::Executar(ambiente, rtl::Variant::Null(), rtl::Variant::Null(), codProduto, codEmpresa, true, true);
}

}  // namespace roderad
