cmake_minimum_required(VERSION 3.22)
# Writes a C file with one plain export for every function of a list file
# (one name a line, "#" comments). The exports are weak: a library defines
# the functions its simulated printer answers by hand, and the rest log the
# call and answer 1. -DLISTA=<list> -DSAIDA=<file.c> [-DOMITIR=<name;...>]
file(STRINGS "${LISTA}" linhas)
set(texto "/* Generated from ${LISTA}. */\n")
string(APPEND texto "extern int ov_standin_chamada_simples(const char* nome);\n")
foreach(linha IN LISTS linhas)
  string(STRIP "${linha}" nome)
  if(nome STREQUAL "" OR nome MATCHES "^#")
    continue()
  endif()
  if(DEFINED OMITIR AND nome IN_LIST OMITIR)
    continue()
  endif()
  string(APPEND texto "__attribute__((weak, visibility(\"default\"))) int ${nome}() { return ov_standin_chamada_simples(\"${nome}\"); }\n")
endforeach()
file(WRITE "${SAIDA}.tmp" "${texto}")
file(COPY_FILE "${SAIDA}.tmp" "${SAIDA}" ONLY_IF_DIFFERENT)
