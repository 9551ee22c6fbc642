/*
 * Checks how a logical DLL name becomes a shared object inside the configured folder, and how the
 * loader counts users, refuses files and reads versions. Most tests work on a private temporary
 * copy of one library, so permissions can be changed without touching the built one. The library
 * folder is a process-wide setting, so each test that changes it puts it back to the empty value
 * before ending.
 */
#include "devices/SharedLibrary.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>

#include "rtl/Exceptions.h"

namespace devices {
namespace {

const std::string kLibs = RODERAD_ECF_LIBS_DIR;

// Construction points the loader at the copy and destruction undoes that before deleting the
// folder. Declare it first in a test, so library handles declared after it are released while the
// folder still exists.
struct PastaCopias {
    std::string caminho;
    // mkdtemp replaces the X's in a writable array and creates the folder with mode 0700, which
    // the permission test relies on as its starting point.
    PastaCopias() {
        char modelo[] = "/tmp/libs-test-XXXXXX";
        caminho = mkdtemp(modelo);
        std::filesystem::copy_file(kLibs + "/sign_bema.so", caminho + "/sign_bema.so");
        SetPastaBibliotecas(caminho);
    }
    ~PastaCopias() {
        SetPastaBibliotecas("");
        std::filesystem::remove_all(caminho);
    }
};

TEST(SharedLibrary, NomeLogicoViraCaminhoAbsolutoNaPasta) {
    SetPastaBibliotecas("/opt/prog/libs/");
    // The name is lowercased, its extension becomes .so, and directory parts are dropped with
    // either kind of slash, so no name reaches outside the folder.
    EXPECT_EQ(CaminhoBiblioteca("BemaFI32.dll"), "/opt/prog/libs/bemafi32.so");
    EXPECT_EQ(CaminhoBiblioteca("..\\..\\x.dll"), "/opt/prog/libs/x.so");
    EXPECT_EQ(CaminhoBiblioteca("../etc/y.dll"), "/opt/prog/libs/y.so");
    // A relative folder is refused, while the empty value is accepted and still yields an absolute
    // path.
    EXPECT_THROW(SetPastaBibliotecas("libs"), rtl::Exception);
    SetPastaBibliotecas("");
    EXPECT_EQ(PastaBibliotecas().front(), '/');
}

TEST(SharedLibrary, ContaUsuariosEDescarregaComOUltimo) {
    PastaCopias pasta;
    EXPECT_EQ(TBibliotecaCompartilhada::Usuarios("sign_bema.dll"), 0);
    auto a = TBibliotecaCompartilhada::Carregar("sign_bema.dll");
    // The differing case must find the entry already loaded: same object, two users.
    auto b = TBibliotecaCompartilhada::Carregar("SIGN_BEMA.DLL");
    EXPECT_EQ(a, b);
    EXPECT_EQ(TBibliotecaCompartilhada::Usuarios("sign_bema.dll"), 2);
    EXPECT_NE(a->Funcao("genkkey"), nullptr);
    EXPECT_EQ(a->Funcao("naoexiste"), nullptr);
    EXPECT_EQ(a->NomeLogico(), "sign_bema.dll");
    a.reset();
    b.reset();
    EXPECT_EQ(TBibliotecaCompartilhada::Usuarios("sign_bema.dll"), 0);
}

TEST(SharedLibrary, AusenteOuGravavelPorOutrosRecusada) {
    PastaCopias pasta;
    try {
        TBibliotecaCompartilhada::Carregar("bemafi32.dll");
        FAIL();
    } catch (const rtl::Exception& e) {
        EXPECT_STREQ(e.what(), "Impossível carregar DLL: bemafi32.dll");
    }
    chmod((pasta.caminho + "/sign_bema.so").c_str(), 0666);
    EXPECT_THROW(TBibliotecaCompartilhada::Carregar("sign_bema.dll"), rtl::Exception);
    // The file's mode is restored first, so the next refusal can come only from the folder's mode.
    chmod((pasta.caminho + "/sign_bema.so").c_str(), 0755);
    chmod(pasta.caminho.c_str(), 0777);
    EXPECT_THROW(TBibliotecaCompartilhada::Carregar("sign_bema.dll"), rtl::Exception);
    chmod(pasta.caminho.c_str(), 0700);
    EXPECT_NO_THROW(TBibliotecaCompartilhada::Carregar("sign_bema.dll"));
}

TEST(SharedLibrary, VersaoPelaFuncaoExportada) {
    PastaCopias pasta;
    std::uint16_t a, b, c, d;
    TBibliotecaCompartilhada::VersaoArquivo("sign_bema.dll", a, b, c, d);
    EXPECT_EQ(a, 1);
    TBibliotecaCompartilhada::VersaoArquivo("naoexiste.dll", a, b, c, d);
    // The four parts are unsigned, so a zero sum means each is zero; an absent library reports
    // that instead of throwing.
    EXPECT_EQ(a + b + c + d, 0);
}

}  // namespace
}  // namespace devices
