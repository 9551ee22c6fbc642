// The stand-in electronic-invoice component: a scripted fake service.
#include <deque>
#include <map>
#include <mutex>

#include "nfecore/NfeCore.h"

namespace nfecore {

namespace {

constexpr const char* kAssinatura =
    "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo><CanonicalizationMethod "
    "Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/><SignatureMethod "
    "Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"/></SignedInfo><SignatureValue>U1RBTkQtSU4="
    "</SignatureValue></Signature>";

struct Resposta {
    bool falha = false;
    std::string texto;
    bool usada = false;
};

class Controle final : public IControleFake {
public:
    void Reiniciar() override {
        std::lock_guard l(m_);
        chamadas_.clear();
        respostas_.clear();
        validacoes_.clear();
        versao_ = "4.0.0.12";
    }
    void SetVersao(const std::string& versao) override {
        std::lock_guard l(m_);
        versao_ = versao;
    }
    void Responder(const std::string& operacao, const std::string& resposta) override {
        std::lock_guard l(m_);
        respostas_[operacao].push_back({false, resposta, false});
    }
    void Falhar(const std::string& operacao, const std::string& mensagem) override {
        std::lock_guard l(m_);
        respostas_[operacao].push_back({true, mensagem, false});
    }
    void Validacao(bool valido, const std::string& erro) override {
        std::lock_guard l(m_);
        validacoes_.emplace_back(valido, erro);
    }
    std::vector<TChamada> Chamadas() override {
        std::lock_guard l(m_);
        return chamadas_;
    }

    void Registrar(TChamada c) {
        std::lock_guard l(m_);
        chamadas_.push_back(std::move(c));
    }
    std::string Atender(const std::string& operacao, const std::string& versao, const std::string& xml) {
        Registrar({operacao, versao, xml, {}});
        std::lock_guard l(m_);
        auto& fila = respostas_[operacao];
        if (fila.empty()) throw ENfeCoreComponente("Nenhuma resposta programada para " + operacao);
        // Answers are taken in order; the last one repeats until another is
        // scripted, so a polling loop can be scripted with one answer.
        while (fila.size() > 1 && fila.front().usada) fila.pop_front();
        fila.front().usada = true;
        Resposta r = fila.front();
        if (fila.size() > 1) fila.pop_front();
        if (r.falha) throw ENfeCoreComponente(r.texto);
        return r.texto;
    }
    bool ProximaValidacao(std::string& erro) {
        std::lock_guard l(m_);
        if (validacoes_.empty()) return true;
        auto [ok, e] = validacoes_.front();
        validacoes_.pop_front();
        erro = e;
        return ok;
    }
    const char* Versao() {
        std::lock_guard l(m_);
        return versao_.c_str();
    }

private:
    std::mutex m_;
    std::vector<TChamada> chamadas_;
    std::map<std::string, std::deque<Resposta>> respostas_;
    std::deque<std::pair<bool, std::string>> validacoes_;
    std::string versao_ = "4.0.0.12";
};

Controle& Fake() {
    static Controle c;
    return c;
}

class ArquivoXml final : public IArquivoXml {
public:
    void Assinar(const std::string& elemento, const std::string& numSerie, int repositorio) override {
        Fake().Registrar({"Assinar", {}, elemento, {numSerie, std::to_string(repositorio)}});
        const std::string fim = "</" + elemento + ">";
        const auto pos = xml_.rfind(fim);
        if (pos == std::string::npos) throw ENfeCoreComponente("Elemento não encontrado para assinatura: " + elemento);
        // The signature becomes the last child of the signed element.
        xml_.insert(pos, kAssinatura);
    }
    bool Validar(std::string& erro) override {
        Fake().Registrar({"Validar", {}, xml_, {}});
        erro.clear();
        valido_ = Fake().ProximaValidacao(erro);
        return valido_;
    }
    std::string GetXml() override { return xml_; }
    void CarregarXml(const std::string& xml) override {
        Fake().Registrar({"CarregarXml", {}, xml, {}});
        if (xml.find('<') == std::string::npos) throw ENfeCoreComponente("XML inválido");
        xml_ = xml;
    }
    void SetPastaSchemas(const std::string& pasta) override { Fake().Registrar({"SetPastaSchemas", {}, {}, {pasta}}); }
    void SetCodigoLayout(int codigo) override {
        Fake().Registrar({"SetCodigoLayout", {}, {}, {std::to_string(codigo)}});
    }
    bool EhValido() override { return valido_; }

private:
    std::string xml_;
    bool valido_ = true;
};

class Autorizador final : public IServicoAutorizador {
public:
    std::string StatusServico(const std::string& v, const std::string& x) override {
        return Fake().Atender("StatusServico", v, x);
    }
    std::string EnviarLote(const std::string& v, const std::string& x) override {
        return Fake().Atender("EnviarLote", v, x);
    }
    std::string ConsultarRecibo(const std::string& v, const std::string& x) override {
        return Fake().Atender("ConsultarRecibo", v, x);
    }
    std::string ConsultarSituacao(const std::string& v, const std::string& x) override {
        return Fake().Atender("ConsultarSituacao", v, x);
    }
    std::string Inutilizar(const std::string& v, const std::string& x) override {
        return Fake().Atender("Inutilizar", v, x);
    }
    std::string ConsultarCadastro(const std::string& v, const std::string& x) override {
        return Fake().Atender("ConsultarCadastro", v, x);
    }
    std::string EnviarEvento(const std::string& v, const std::string& x) override {
        return Fake().Atender("EnviarEvento", v, x);
    }
};

class Nacional final : public IServicoNacional {
public:
    std::string EnviarEPEC(const std::string& v, const std::string& x) override {
        return Fake().Atender("EnviarEPEC", v, x);
    }
    std::string DownloadNFe(const std::string& v, const std::string& x) override {
        return Fake().Atender("DownloadNFe", v, x);
    }
    std::string ConsultarGTIN(const std::string& v, const std::string& x) override {
        return Fake().Atender("ConsultarGTIN", v, x);
    }
};

class Fabrica final : public IFabricaWebServices {
public:
    IServicoAutorizador* CriarServicoAutorizador(int layout, int ambiente, const std::string& uf, int codUF,
                                                 const std::string&, int repositorio) override {
        // The certificate serial is not kept in the record.
        Fake().Registrar({"CriarServicoAutorizador",
                          {},
                          {},
                          {std::to_string(layout), std::to_string(ambiente), uf, std::to_string(codUF),
                           std::to_string(repositorio)}});
        return new Autorizador;
    }
    IServicoNacional* CriarServicoNacional(int layout, int ambiente, int codUF, const std::string&,
                                           int repositorio) override {
        Fake().Registrar(
            {"CriarServicoNacional",
             {},
             {},
             {std::to_string(layout), std::to_string(ambiente), std::to_string(codUF), std::to_string(repositorio)}});
        return new Nacional;
    }
};

}  // namespace

}  // namespace nfecore

extern "C" {
__attribute__((visibility("default"))) const char* nfecore_versao() { return nfecore::Fake().Versao(); }
__attribute__((visibility("default"))) nfecore::IArquivoXml* nfecore_criar_arquivo_xml() {
    return new nfecore::ArquivoXml;
}
__attribute__((visibility("default"))) nfecore::IFabricaWebServices* nfecore_criar_fabrica() {
    return new nfecore::Fabrica;
}
__attribute__((visibility("default"))) nfecore::IControleFake* nfecore_controle() { return &nfecore::Fake(); }
}
