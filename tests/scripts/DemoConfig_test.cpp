// The demo's station settings (scripts/demo-config, which every run of
// scripts/run calls) on settings files that stations already hold: a station's
// own server, database, number and login stay, the caller's variables are
// written over them, and the demo's choices fill only what the station has
// not set. The run's refusal of a database folder the server cannot write
// (scripts/demo-station). And the README's section on a store's stations
// against the scripts and the program: every variable, command and setting it
// names is one they read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "support/PastaTemporaria.h"

namespace estacoes_teste {
namespace {

namespace fs = std::filesystem;

std::string LerArquivo(const fs::path& caminho) {
    std::ifstream in(caminho, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string Minusculas(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string Aparar(const std::string& s) {
    const std::size_t i = s.find_first_not_of(" \t");
    if (i == std::string::npos) return {};
    return s.substr(i, s.find_last_not_of(" \t") - i + 1);
}

// A settings file as the program reads it: each "section|key" (in lower
// case) with every value it has, in the file's order (more than one is a
// fault: the program reads the first).
using TIni = std::map<std::string, std::vector<std::string>>;

TIni LerIni(const fs::path& caminho) {
    TIni r;
    std::istringstream in(LerArquivo(caminho));
    std::string linha, secao;
    while (std::getline(in, linha)) {
        if (!linha.empty() && linha.back() == '\r') linha.pop_back();
        if (linha.size() >= 2 && linha.front() == '[' && linha.back() == ']') {
            secao = Minusculas(linha.substr(1, linha.size() - 2));
            continue;
        }
        const std::size_t igual = linha.find('=');
        if (igual == std::string::npos) continue;
        r[secao + "|" + Minusculas(Aparar(linha.substr(0, igual)))].push_back(linha.substr(igual + 1));
    }
    return r;
}

// A text as one shell word.
std::string Palavra(const std::string& s) {
    std::string r = "'";
    for (char c : s) r += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return r + "'";
}

struct TRodada {
    std::string saida;
    int codigo = -1;
};

constexpr const char* kBancoDemo = "/var/lib/roderad/roderad-demo.fdb";

// Runs the script as scripts/run does (the demo database, the PDF queue) with
// only the given variables of its own set.
TRodada Configurar(const fs::path& ini, const std::map<std::string, std::string>& variaveis) {
    std::string cmd =
        "env -u RODERAD_SERVER -u RODERAD_STATION -u RODERAD_DEMO_DB -u RODERAD_DB_USER -u "
        "RODERAD_DB_PASSWORD";
    for (const auto& [nome, valor] : variaveis) cmd += " " + nome + "=" + Palavra(valor);
    cmd += " bash " + Palavra(std::string(RODERAD_FONTES) + "/scripts/demo-config") + " " + Palavra(ini.string()) +
           " " + kBancoDemo + " PDF 2>&1; echo \"codigo=$?\"";
    TRodada r;
    std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), pclose);
    if (!p) return r;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p.get())) > 0) r.saida.append(buf, n);
    const std::size_t marca = r.saida.rfind("codigo=");
    if (marca != std::string::npos) {
        r.codigo = std::atoi(r.saida.c_str() + marca + 7);
        r.saida.erase(marca);
    }
    return r;
}

// A station of a store's server, as its settings file holds it (the program
// writes CR LF): its server, database, number and login, and a barcode reader
// and a printer of its own.
const char* const kOutraEstacao =
    "[Data Location]\r\nservername=192.168.0.10\r\nbrevanto=/srv/loja/loja.fdb\r\nuser_name=LOJA\r\n"
    "password=s3n'h@ $x\\y=z\r\n[Estacao]\r\nID=2\r\n[Dispositivos]\r\nUsarCodBarras=1\r\n"
    "[ImpressoraRoderad]\r\nNome_Imp_Padrao=BALCAO\r\n";

struct TCaso {
    const char* nome;
    std::optional<std::string> arquivo;  // none: the station has no file yet
    std::map<std::string, std::string> variaveis;
    // "section|key" → the value read back; none: no such key.
    std::map<std::string, std::optional<std::string>> esperado;
};

const TCaso kCasosEstacao[] = {
    {"a new station: the demo's server, database and station 1",
     std::nullopt,
     {},
     {{"data location|servername", "localhost"},
      {"data location|brevanto", kBancoDemo},
      {"estacao|id", "1"},
      {"data location|user_name", std::nullopt},
      {"data location|password", std::nullopt},
      {"dispositivos|usarcodbarras", "0"},
      {"impressoraroderad|nome_imp_padrao", "PDF"},
      {"miscelaneas|modeloromaneioseparacao", "0"}}},
    {"another station of a store's server keeps its own values",
     kOutraEstacao,
     {},
     {{"data location|servername", "192.168.0.10"},
      {"data location|brevanto", "/srv/loja/loja.fdb"},
      {"estacao|id", "2"},
      {"data location|user_name", "LOJA"},
      {"data location|password", "s3n'h@ $x\\y=z"},
      {"dispositivos|usarcodbarras", "1"},
      {"impressoraroderad|nome_imp_padrao", "BALCAO"},
      {"impressorarelatorios|nome_imp_padrao", "PDF"}}},
    {"the demo's second station on this machine keeps its number; the login follows the run",
     "[Data Location]\nservername=localhost\nbrevanto=/var/lib/roderad/roderad-demo.fdb\nuser_name=ANTIGO\n"
     "password=antiga\n[Estacao]\nID=2\n",
     {},
     {{"data location|servername", "localhost"},
      {"data location|brevanto", kBancoDemo},
      {"estacao|id", "2"},
      {"data location|user_name", std::nullopt},
      {"data location|password", std::nullopt}}},
    {"blank values count as none",
     "[Data Location]\nservername=\nbrevanto= \n[Estacao]\nID=\n",
     {},
     {{"data location|servername", "localhost"}, {"data location|brevanto", kBancoDemo}, {"estacao|id", "1"}}},
    {"what the caller asks for is written over the station's own",
     kOutraEstacao,
     {{"RODERAD_SERVER", "10.0.0.5"},
      {"RODERAD_STATION", "3"},
      {"RODERAD_DEMO_DB", "/srv/outra.fdb"},
      {"RODERAD_DB_USER", "CAIXA"},
      {"RODERAD_DB_PASSWORD", "nova"}},
     {{"data location|servername", "10.0.0.5"},
      {"data location|brevanto", "/srv/outra.fdb"},
      {"estacao|id", "3"},
      {"data location|user_name", "CAIXA"},
      {"data location|password", "nova"},
      {"dispositivos|usarcodbarras", "1"},
      {"impressoraroderad|nome_imp_padrao", "BALCAO"}}},
    {"station 2 asked of a station of this machine",
     "[Data Location]\nservername=localhost\nbrevanto=/tmp/x.fdb\n[Estacao]\nID=1\n",
     {{"RODERAD_STATION", "2"}},
     {{"data location|servername", "localhost"}, {"data location|brevanto", "/tmp/x.fdb"}, {"estacao|id", "2"}}},
};

TEST(DemoConfigTest, KeepsAStationsOwnServerDatabaseNumberAndLoginUnlessTheCallerAsks) {
    for (const TCaso& caso : kCasosEstacao) {
        SCOPED_TRACE(caso.nome);
        testsupport::PastaTemporaria pasta;
        const fs::path ini = pasta.Caminho() / "bv_config.ini";
        if (caso.arquivo) std::ofstream(ini, std::ios::binary) << *caso.arquivo;
        const TRodada r = Configurar(ini, caso.variaveis);
        ASSERT_EQ(r.codigo, 0) << r.saida;
        EXPECT_EQ(r.saida, "");
        const TIni lido = LerIni(ini);
        for (const auto& [chave, valor] : caso.esperado) {
            SCOPED_TRACE(chave);
            const auto it = lido.find(chave);
            if (!valor) {
                EXPECT_TRUE(it == lido.end()) << "holds " << it->second.front();
                continue;
            }
            ASSERT_NE(it, lido.end());
            EXPECT_EQ(it->second, std::vector<std::string>{*valor});
        }
        for (const auto& [chave, valores] : lido) EXPECT_EQ(valores.size(), 1u) << chave << " is written once";
        // Only its owner reads it: it can hold the database password.
        EXPECT_EQ(fs::status(ini).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
        // The next run (every `bash scripts/run`) leaves the file as it is.
        const std::string antes = LerArquivo(ini);
        const TRodada de_novo = Configurar(ini, {});
        ASSERT_EQ(de_novo.codigo, 0) << de_novo.saida;
        const TIni relido = LerIni(ini);
        for (const char* chave : {"data location|servername", "data location|brevanto", "estacao|id"})
            EXPECT_EQ(relido.at(chave), lido.at(chave)) << chave;
        if (caso.variaveis.empty()) {
            EXPECT_EQ(LerArquivo(ini), antes);
        }
    }
}

TEST(DemoConfigTest, RefusesAStationNumberOrServerThatIsNoneAndLeavesTheFile) {
    struct TRecusa {
        const char* nome;
        const char* valor;
        const char* mensagem;
    };
    const TRecusa recusas[] = {
        {"RODERAD_STATION", "dois", "RODERAD_STATION must be a station number"},
        {"RODERAD_STATION", "0", "RODERAD_STATION must be a station number"},
        {"RODERAD_STATION", "2\n[Estacao]", "RODERAD_STATION must be a station number"},
        {"RODERAD_SERVER", "192.168.0.10\nID=9", "RODERAD_SERVER must be a host name or address"},
        {"RODERAD_SERVER", "loja servidor", "RODERAD_SERVER must be a host name or address"},
        // Set but empty: the station would stay on the server the file holds.
        {"RODERAD_SERVER", "", "RODERAD_SERVER must be a host name or address"},
        {"RODERAD_DEMO_DB", "/srv/a.fdb\n[Estacao]", "a setting cannot hold a line break"},
        {"RODERAD_DB_PASSWORD", "a\nb", "a setting cannot hold a line break"},
    };
    for (const TRecusa& c : recusas) {
        SCOPED_TRACE(std::string(c.nome) + "=" + c.valor);
        testsupport::PastaTemporaria pasta;
        const fs::path ini = pasta.Caminho() / "bv_config.ini";
        std::ofstream(ini, std::ios::binary) << kOutraEstacao;
        const TRodada r = Configurar(ini, {{c.nome, c.valor}});
        EXPECT_EQ(r.codigo, 2);
        EXPECT_NE(r.saida.find(c.mensagem), std::string::npos) << r.saida;
        EXPECT_EQ(LerArquivo(ini), kOutraEstacao);
    }
}

// ---- the run's station and its database (scripts/demo-station) -------------------------------

// The database server creates the demo database's file: before the build, the
// run refuses in words a path it could not create there (a folder the server
// cannot write or reach, a path that is not a full one), naming a folder to
// use and making nothing; a missing folder below one the server reaches is
// made for it.
TEST(DemoStationTest, RefusesInWordsADatabaseFolderTheServerCannotWrite) {
    if (::geteuid() != 0 || std::system("getent passwd firebird >/dev/null") != 0)
        GTEST_SKIP() << "the server's user is asked as root, and there is none here";
    testsupport::PastaTemporaria pasta;
    const fs::path fechada = pasta.Caminho() / "fechada", aberta = pasta.Caminho() / "aberta";
    fs::create_directories(fechada);
    fs::create_directories(aberta);
    // The test's folder is its own user's alone; the open one is reached by all.
    fs::permissions(pasta.Caminho(), fs::perms::owner_all | fs::perms::others_exec | fs::perms::group_exec);
    fs::permissions(fechada, fs::perms::owner_all);
    fs::permissions(aberta, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    struct TCasoPasta {
        const char* nome;
        std::string banco;
        bool aceito;
        std::string mensagem;
        fs::path naoFeita;  // a folder the run must not make (none: nothing to check)
    };
    const std::string usar = "such as /var/lib/roderad/";
    const TCasoPasta casos[] = {
        {"a folder the server cannot write",
         (fechada / "demo.fdb").string(),
         false,
         "cannot create " + (fechada / "demo.fdb").string() + ": the folder " + fechada.string() +
             " is not one it can write",
         {}},
        {"a missing folder under one it cannot reach", (fechada / "sub" / "demo.fdb").string(), false,
         "the folder " + fechada.string() + " is not one it can write", fechada / "sub"},
        {"not a full path", "demo.fdb", false, "must be a full path", {}},
        {"a missing folder under one it reaches", (aberta / "sub" / "demo.fdb").string(), true, "", {}},
    };
    for (const TCasoPasta& c : casos) {
        SCOPED_TRACE(c.nome);
        const fs::path build = pasta.Caminho() / "build";
        const std::string cmd = "env -u RODERAD_SERVER -u RODERAD_STATION RODERAD_DEMO_DB=" + Palavra(c.banco) +
                                " bash " + Palavra(std::string(RODERAD_FONTES) + "/scripts/demo-station") + " check " +
                                Palavra(build.string()) + " 2>&1; echo \"codigo=$?\"";
        std::string saida;
        {
            std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), pclose);
            ASSERT_TRUE(p);
            char buf[4096];
            std::size_t n;
            while ((n = fread(buf, 1, sizeof buf, p.get())) > 0) saida.append(buf, n);
        }
        if (c.aceito) {
            EXPECT_EQ(saida, "codigo=0\n");
            // Made for the server, which can now create the file in it.
            EXPECT_EQ(std::system(("runuser -u firebird -- test -w " + Palavra((aberta / "sub").string())).c_str()), 0);
            continue;
        }
        EXPECT_NE(saida.find("codigo=2"), std::string::npos) << saida;
        EXPECT_NE(saida.find(c.mensagem), std::string::npos) << saida;
        if (c.banco.front() == '/') {
            EXPECT_NE(saida.find(usar), std::string::npos) << saida;
        }
        if (!c.naoFeita.empty()) {
            EXPECT_FALSE(fs::exists(c.naoFeita)) << c.naoFeita;
        }
        EXPECT_FALSE(fs::exists(build)) << "nothing of the station is made";
    }
}

// ---- the README's section on a store's stations ------------------------------------------------

// The README's text under "## <titulo>" up to the next heading of that level.
std::string SecaoLeiaMe(const std::string& titulo) {
    std::istringstream in(LerArquivo(std::string(RODERAD_FONTES) + "/README.md"));
    std::string linha, r;
    bool dentro = false;
    while (std::getline(in, linha)) {
        if (linha.rfind("## ", 0) == 0) {
            if (dentro) break;
            dentro = linha == "## " + titulo;
            continue;
        }
        if (dentro) r += linha + "\n";
    }
    return r;
}

std::set<std::string> Achados(const std::string& texto, const std::string& padrao) {
    std::set<std::string> r;
    const std::regex re(padrao);
    for (auto it = std::sregex_iterator(texto.begin(), texto.end(), re); it != std::sregex_iterator(); ++it)
        r.insert((*it)[1].str());
    return r;
}

// The code lines of a script (its comments left out).
std::string CodigoDoScript(const std::string& nome) {
    std::istringstream in(LerArquivo(std::string(RODERAD_FONTES) + "/scripts/" + nome));
    std::string linha, r;
    while (std::getline(in, linha))
        if (Aparar(linha).rfind("#", 0) != 0) r += linha + "\n";
    return r;
}

TEST(LeiaMeEstacoesTest, NamesOnlyWhatTheScriptsAndTheProgramRead) {
    const std::string secao = SecaoLeiaMe("A store's stations");
    ASSERT_FALSE(secao.empty()) << "README.md has a section \"## A store's stations\"";

    // Every script it names is there, and every variable it names is one the
    // scripts read.
    const std::set<std::string> scripts = Achados(secao, R"(scripts/([a-z-]+))");
    EXPECT_TRUE(scripts.count("run")) << "how a station starts";
    for (const std::string& s : scripts)
        EXPECT_TRUE(fs::exists(std::string(RODERAD_FONTES) + "/scripts/" + s)) << "scripts/" << s;
    const std::set<std::string> variaveis = Achados(secao, R"((RODERAD_[A-Z_]+))");
    for (const char* v : {"RODERAD_STATION", "RODERAD_SERVER"}) EXPECT_TRUE(variaveis.count(v)) << v;
    const std::string lidos = CodigoDoScript("run") + CodigoDoScript("demo-station") + CodigoDoScript("demo-config") +
                              CodigoDoScript("firebird-up");
    for (const std::string& v : variaveis)
        EXPECT_TRUE(std::regex_search(lidos, std::regex("\\$\\{?" + v + "\\b"))) << v << " is read by no script";

    // The folders it names are the run's: the program's own and a station's copy.
    for (const std::string& pasta : Achados(secao, R"(build/([a-z]+)[-/])")) {
        SCOPED_TRACE("build/" + pasta);
        EXPECT_TRUE(pasta == "app" || pasta == "station") << "a folder scripts/run does not make";
    }
    EXPECT_NE(lidos.find("$build/station-$estacao"), std::string::npos);
    EXPECT_NE(lidos.find("$build/app/roderad"), std::string::npos);

    // The settings it shows are those the script writes and the program reads.
    const std::string programa = LerArquivo(std::string(RODERAD_FONTES) + "/src/brevanto/uLocalConfig.cpp") +
                                 LerArquivo(std::string(RODERAD_FONTES) + "/src/brevanto/dm1.cpp");
    const std::string demoConfig = LerArquivo(std::string(RODERAD_FONTES) + "/scripts/demo-config");
    std::istringstream linhas(secao);
    std::string linha, secaoIni;
    int chaves = 0;
    for (std::string l; std::getline(linhas, l);) {
        const std::string t = Aparar(l);
        std::smatch m;
        if (std::regex_match(t, m, std::regex(R"(\[([A-Za-z ]+)\])"))) {
            secaoIni = m[1];
            EXPECT_NE(programa.find("\"" + secaoIni + "\""), std::string::npos) << "[" << secaoIni << "]";
            continue;
        }
        if (!secaoIni.empty() && std::regex_match(t, m, std::regex(R"(([A-Za-z_]+)=.*)"))) {
            ++chaves;
            EXPECT_NE(programa.find("\"" + m[1].str() + "\""), std::string::npos) << m[1] << " is read by the program";
            EXPECT_NE(demoConfig.find(m[1].str()), std::string::npos) << m[1] << " is written by scripts/demo-config";
            continue;
        }
        if (t.empty() || t.find('=') == std::string::npos) secaoIni.clear();
    }
    EXPECT_GE(chaves, 5) << "the server, the database, the login and the station number";

    // The server's settings it names are those of the installed server.
    const fs::path conf = "/etc/firebird/3.0/firebird.conf";
    if (fs::exists(conf)) {
        const std::string texto = LerArquivo(conf);
        for (const std::string& s : Achados(secao, R"(\b(Remote[A-Za-z]+)\b)"))
            EXPECT_NE(texto.find(s), std::string::npos) << s << " is not a setting of " << conf;
    }
    // The messages it quotes are the program's.
    for (const std::string& texto : Achados(secao, "\"(Não [^\"]+)\"")) {
        const std::string fonte = LerArquivo(std::string(RODERAD_FONTES) + "/src/brevanto/dmEstacoes.cpp");
        EXPECT_NE(fonte.find(texto), std::string::npos) << texto;
    }
}

// The README's command for a station of the store's server, run as it stands
// on a station without settings, writes the settings the README shows: each
// line of its sample file, and nothing else in those sections.
TEST(LeiaMeEstacoesTest, TheStationCommandWritesTheSampleFile) {
    const std::string secao = SecaoLeiaMe("A store's stations");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(
        secao, m,
        std::regex(R"(\n    ((RODERAD_[A-Z_]+=('[^']*'|\S+) )+)bash scripts/demo-config (\S+) (\S+) (\S+)\n)")))
        << "the README shows the station's demo-config command";
    ASSERT_EQ(m[4].str(), "build/app/bv_config.ini");
    // The line as the README gives it, run by the shell on a file of the test's own.
    std::string comando = Aparar(m[0].str().substr(1, m[0].length() - 2));
    const std::string chamada = "bash scripts/demo-config build/app/bv_config.ini";
    testsupport::PastaTemporaria pasta;
    const fs::path ini = pasta.Caminho() / "bv_config.ini";
    comando.replace(
        comando.find(chamada), chamada.size(),
        "bash " + Palavra(std::string(RODERAD_FONTES) + "/scripts/demo-config") + " " + Palavra(ini.string()));
    const std::string cmd =
        "env -u RODERAD_SERVER -u RODERAD_STATION -u RODERAD_DEMO_DB -u RODERAD_DB_USER -u "
        "RODERAD_DB_PASSWORD " +
        comando + " 2>&1; echo \"codigo=$?\"";
    std::string saida;
    {
        std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), pclose);
        ASSERT_TRUE(p);
        char buf[4096];
        std::size_t n;
        while ((n = fread(buf, 1, sizeof buf, p.get())) > 0) saida.append(buf, n);
    }
    ASSERT_NE(saida.find("codigo=0"), std::string::npos) << cmd << "\n" << saida;
    const TIni lido = LerIni(ini);

    // The sample: the indented lines from "[Data Location]" to the first
    // line that is neither a section nor a setting.
    TIni amostra;
    std::istringstream linhas(secao);
    std::string secaoIni;
    bool dentro = false;
    for (std::string l; std::getline(linhas, l);) {
        const std::string t = Aparar(l);
        if (t == "[Data Location]") dentro = true;
        if (!dentro) continue;
        if (std::regex_match(t, m, std::regex(R"(\[([A-Za-z ]+)\])"))) {
            secaoIni = Minusculas(m[1]);
            continue;
        }
        const std::size_t igual = t.find('=');
        if (t.empty() || igual == std::string::npos) break;
        amostra[secaoIni + "|" + Minusculas(t.substr(0, igual))].push_back(t.substr(igual + 1));
    }
    ASSERT_GE(amostra.size(), 5u) << "the server, the database, the login and the station number";
    for (const auto& [chave, valores] : amostra) {
        SCOPED_TRACE(chave);
        const auto it = lido.find(chave);
        ASSERT_NE(it, lido.end()) << "the command writes no " << chave;
        EXPECT_EQ(it->second, valores);
    }
    for (const auto& [chave, valores] : lido) {
        if (chave.rfind("data location|", 0) == 0 || chave.rfind("estacao|", 0) == 0) {
            EXPECT_TRUE(amostra.count(chave))
                << "the command writes " << chave << "=" << valores.front() << ", which the sample does not show";
        }
    }
}

}  // namespace
}  // namespace estacoes_teste
