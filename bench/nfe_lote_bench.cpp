// Building the batch of a 1 MB NF-e: the program's figure beside the
// component's signature and a bare libxml2 parse and serialise of the same
// text, measured in the same run.
//
//   program   TNFe_Controlador400::EnviarNFe with copies off, against the
//             stand-in component (answers 103 at once): sign (the stand-in
//             signs as a real component does), take the NFe element out of the signed
//             document, wrap it in the one-line enviNFe batch, load it, send
//             it and read the receipt
//   bare      the stand-in's own signature of the same NF-e (load, sign and
//             read back through the component, which the program waits for
//             whatever it does), then xmlReadMemory of the NF-e text and
//             xmlNodeDump of its root
//
// Target: program median at most 1.5 x the bare median.
// Usage: bench_nfe_lote [runs per side (default 30)]
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "clients/uNFe_Controlador.h"
#include "nfecore/NfeCore.h"

namespace {

using Relogio = std::chrono::steady_clock;

const std::string kNS = "http://www.portalfiscal.inf.br/nfe";

std::string NFeDeUmMega() {
    std::string itens;
    int n = 1;
    while (itens.size() < 1024 * 1024) {
        itens += "<det nItem=\"" + std::to_string(n) + "\"><prod><cProd>P" + std::to_string(n) +
                 "</cProd><cEAN>7891234567895</cEAN><xProd>PRODUTO DE TESTE NUMERO " + std::to_string(n) +
                 "</xProd><NCM>84715010</NCM><CFOP>5102</CFOP><uCom>UN</uCom><qCom>1.0000</qCom><vUnCom>10.00"
                 "</vUnCom><vProd>10.00</vProd></prod><imposto><ICMS><ICMS00><orig>0</orig><CST>00</CST><vBC>10.00"
                 "</vBC><pICMS>18.00</pICMS><vICMS>1.80</vICMS></ICMS00></ICMS></imposto></det>";
        ++n;
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><NFe xmlns=\"" + kNS +
           "\"><infNFe Id=\"NFe23240512345678000199550010000000101000000107\" versao=\"4.00\"><ide><nNF>10</nNF>"
           "</ide>" +
           itens + "</infNFe></NFe>";
}

double Mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int rodadas = argc > 1 ? std::max(3, std::atoi(argv[1])) : 30;
    const std::string nfe = NFeDeUmMega();
    const auto pasta = std::filesystem::temp_directory_path() / "bench-nfe-schemas";
    std::filesystem::create_directories(pasta);
    brevanto::TParametrosControladorNFe p;
    p.Ambiente = 2;
    p.NumSerieCertificado = "1A";
    p.UFAutorizador = "CE";
    p.UFEmpresa = "CE";
    p.PastaSchemas = pasta.string();
    nfe::TNFe_Controlador400 controlador(p, NFECORE_CAMINHO);
    nfecore::IControleFake& fake = *nfecore_controle();

    std::vector<double> programa, bare;
    std::size_t tamanho = 0;
    for (int i = 0; i < rodadas; ++i) {
        fake.Reiniciar();
        fake.Responder("EnviarLote", "<retEnviNFe xmlns=\"" + kNS +
                                         "\"><tpAmb>2</tpAmb><cStat>103</cStat>"
                                         "<infRec><nRec>231000012345678</nRec></infRec></retEnviNFe>");
        std::string xml = nfe, recibo;
        auto t0 = Relogio::now();
        controlador.EnviarNFe("23240512345678000199550010000000101000000107", i + 1, xml, recibo);
        auto t1 = Relogio::now();
        programa.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());

        t0 = Relogio::now();
        {
            std::unique_ptr<nfecore::IArquivoXml> arquivo(nfecore_criar_arquivo_xml());
            arquivo->CarregarXml(nfe);
            arquivo->Assinar("infNFe", "1A", 1);
            if (arquivo->GetXml().size() <= nfe.size()) return 1;
        }
        xmlDoc* doc =
            xmlReadMemory(nfe.data(), static_cast<int>(nfe.size()), nullptr, "UTF-8", XML_PARSE_NONET | XML_PARSE_HUGE);
        xmlBuffer* buf = xmlBufferCreate();
        xmlNodeDump(buf, doc, xmlDocGetRootElement(doc), 0, 0);
        std::string s(reinterpret_cast<const char*>(xmlBufferContent(buf)), static_cast<size_t>(xmlBufferLength(buf)));
        xmlBufferFree(buf);
        xmlFreeDoc(doc);
        t1 = Relogio::now();
        tamanho = s.size();
        bare.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    fake.Reiniciar();
    std::filesystem::remove_all(pasta);
    const double mp = Mediana(programa), mb = Mediana(bare);
    std::printf("NF-e of %zu bytes, %d runs per side\n", tamanho, rodadas);
    std::printf("program (sign, extract, wrap, send): median %.2f ms\n", mp);
    std::printf("bare (sign, parse + serialise):      median %.2f ms\n", mb);
    std::printf("ratio %.2f (target <= 1.5)\n", mp / mb);
    return 0;
}
