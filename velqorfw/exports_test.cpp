// The library exports exactly its fifteen C functions, nothing of its inside.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

// The test lists the built library's dynamic symbols with nm and requires the defined code, data,
// BSS and weak ones to be exactly these fifteen names; an exported helper or a missing entry point
// fails it.
TEST(Exports, ExactlyTheFifteenFunctions) {
  std::string cmd = std::string("nm -D --defined-only '") + VELQORFW_SO + "' 2>/dev/null";
  FILE* p = ::popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::set<std::string> names;
  char line[512];
  while (std::fgets(line, sizeof line, p)) {
    char addr[64], type[8], name[400];
    // Lines that parse fewer than three fields are skipped, and lowercase type letters, which nm
    // uses for local symbols, are not counted as exports.
    if (std::sscanf(line, "%63s %7s %399s", addr, type, name) == 3 &&
        (type[0] == 'T' || type[0] == 'D' || type[0] == 'B' || type[0] == 'W'))
      names.insert(name);
  }
  ::pclose(p);
  const std::set<std::string> want = {"eDefinirProduto_Velqor",
                                      "regAlterarValor_Velqor",
                                      "eBuscarPortaVelocidade_ECF_Velqor",
                                      "rRetornarInformacao_ECF_Velqor",
                                      "rVerificarReducaoZ_ECF_Velqor",
                                      "iLeituraX_ECF_Velqor",
                                      "iCFAbrirPadrao_ECF_Velqor",
                                      "iCFVenderResumido_ECF_Velqor",
                                      "iCFTotalizarCupomPadrao_ECF_Velqor",
                                      "iCFEfetuarPagamentoPadrao_ECF_Velqor",
                                      "iCFEncerrarPadrao_ECF_Velqor",
                                      "iCFCancelar_ECF_Velqor",
                                      "iReducaoZ_ECF_Velqor",
                                      "eBuscarPortaVelocidade_ZENT_VelqorFramework",
                                      "iImprimirTexto_ZENT_VelqorFramework"};
  EXPECT_EQ(names, want);
}

// The library carries the product version in its file name and its SONAME.
TEST(Exports, CarriesTheProductVersion) {
  const std::string file = VELQORFW_SO;
  // The file name after the last slash must carry the four-part version; with no slash, rfind
  // gives npos and npos + 1 wraps to 0, so the whole string is compared.
  EXPECT_EQ(file.substr(file.rfind('/') + 1), "libVelqorFramework.so.1.0.0.0");
  std::string cmd = "objdump -p '" + file + "' 2>/dev/null";
  FILE* p = ::popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string soname;
  char line[512];
  while (std::fgets(line, sizeof line, p)) {
    char key[64], value[400];
    // objdump -p prints the dynamic section as key and value pairs; without a SONAME line soname
    // stays empty and the check below fails.
    if (std::sscanf(line, "%63s %399s", key, value) == 2 && std::string(key) == "SONAME") soname = value;
  }
  ::pclose(p);
  // The SONAME carries only the first number of the version.
  EXPECT_EQ(soname, "libVelqorFramework.so.1");
}
