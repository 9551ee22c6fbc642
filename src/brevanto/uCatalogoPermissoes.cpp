/*
 * Turns a fixed table of 640 permission keys and descriptions into a newly built permission list.
 * The table is constant data compiled into the program, and a compile-time check ties its size to
 * the expected count. The factory at the end walks the table from first row to last and adds one
 * permission object per row, so the order of the rows is the order of the list. No state is kept
 * between calls: each call builds a separate list and hands it to the caller.
 */
#include "uCatalogoPermissoes.h"

namespace brevanto {
namespace {

// One row of the table. Both members are plain pointers, which lets the whole array be constexpr
// and need no construction at start-up. They point at string literals, which live as long as the
// program, so nothing has to free them. The order of the members matters, because the rows are
// filled by position: swapping the two would put descriptions where keys belong without any
// compile error.
struct EntradaCatalogo {
    // The identifier of the permission, passed on exactly as written, with no trimming or change
    // of case, so spelling and spaces count. No key in the table is longer than 15 characters;
    // ALT_VEND_PEDIDO, for example, uses all 15. Keys are not unique: EXPORT_BALANCO stands in
    // rows 29 and 144 with two different descriptions, so code that needs one entry per key can't
    // take that from this table.
    const char* chave;
    // The text that describes the permission, in Portuguese. It is never null: a row without
    // wording of its own repeats its key, as row 2 does with ALT_AMB_NFE in both members, so the
    // factory needs no special case for it. Some texts hold accented letters, so the encoding of
    // this source file must be kept when it is edited, or the bytes of those texts change.
    const char* descricao;
};

// The catalog rows in catalog order. Keys that have no description of their
// own show the key itself.
constexpr EntradaCatalogo kCatalogo[] = {
    {"ABRIRCAIXA", "Abrir Caixa"},                                                                        // 1
    {"ALT_AMB_NFE", "ALT_AMB_NFE"},                                                                       // 2
    {"ALT_AMB_MDFE", "ALT_AMB_MDFE"},                                                                     // 3
    {"ALT_CLASSE_CLI", "Alterar a classe do cliente (A,B,C)"},                                            // 4
    {"ALTERAR_CP", "ALTERAR_CP"},                                                                         // 5
    {"ALTERAR_CR", "ALTERAR_CR"},                                                                         // 6
    {"ALT_EST_INI_PRD", "ALT_EST_INI_PRD"},                                                               // 7
    {"INI_EST_PRD_SET", "INI_EST_PRD_SET"},                                                               // 8
    {"ALTER_IDENT_PRD", "Alterar a identidade do produto"},                                               // 9
    {"ALT_IT_OS", "ALT_IT_OS"},                                                                           // 10
    {"ALT_NUM_NF1", "ALT_NUM_NF1"},                                                                       // 11
    {"ALT_NUM_NFE", "ALT_NUM_NFE"},                                                                       // 12
    {"ALT_NUM_ROM", "ALT_NUM_ROM"},                                                                       // 13
    {"PRC_PRA_MENOS", "Alterar o preço do produto pra menos na venda"},                                   // 14
    {"ALT_TP_PROD", "Alterar Tipo de Produto"},                                                           // 15
    {"ALT_VEND_PEDIDO", "Alterar o vendedor no pedido"},                                                  // 16
    {"APLACRESUBTOTAL", "APLACRESUBTOTAL"},                                                               // 17
    {"APROVARCRED", "Aprovacao de crédito"},                                                              // 18
    {"ARQ_TRF_ALT_INC", "ARQ_TRF_ALT_INC"},                                                               // 19
    {"ARQ_TRF_TODOS", "ARQ_TRF_TODOS"},                                                                   // 20
    {"AUT_DESC_EXTRA", "Autorizar desconto extra (maior que o máximo permitido pelo sistema"},            // 21
    {"ALT_CLI_PED_CSM", "Alterar o cliente no pedido se for consumidor"},                                 // 22
    {"AUT_VD_CL_S_IRR", "AUT_VD_CL_S_IRR"},                                                               // 23
    {"AUT_VD_PZ_MD_MX", "AUT_VD_PZ_MD_MX"},                                                               // 24
    {"AVISOPRECODESAT", "AVISOPRECODESAT"},                                                               // 25
    {"BAIRROS", "BAIRROS"},                                                                               // 26
    {"BAIXAPAGAMENTOS", "BAIXAPAGAMENTOS"},                                                               // 27
    {"BAIXARECEBIMENT", "BAIXARECEBIMENT"},                                                               // 28
    {"EXPORT_BALANCO", "Exportar Balanço"},                                                               // 29
    {"IMPORT_BALANCO", "Importar Balanço"},                                                               // 30
    {"BANCOS", "BANCOS"},                                                                                 // 31
    {"ADM_CARTOES", "Cadastro de Administradoras de Cartões"},                                            // 32
    {"CAD_CLI_S_CNPJ", "Cadastrar cliente s/ CNPJ"},                                                      // 33
    {"CAD_CLI_S_CPF", "Cadastrar cliente s/ CPF"},                                                        // 34
    {"CLIENTES", "Cadastro de Clientes"},                                                                 // 35
    {"CAD_FOR_S_CPF", "CAD_FOR_S_CPF"},                                                                   // 36
    {"CAD_GRUPOS_CLI", "CAD_GRUPOS_CLI"},                                                                 // 37
    {"CAD_GRUPOS_USU", "CAD_GRUPOS_USU"},                                                                 // 38
    {"CAD_METAS_VENDA", "CAD_METAS_VENDA"},                                                               // 39
    {"CAD_METAS_CUSTO", "CAD_METAS_CUSTO"},                                                               // 40
    {"CAD_METAS_CATEG", "CAD_METAS_CATEG"},                                                               // 41
    {"CAD_METAS_MECAN", "CAD_METAS_MECAN"},                                                               // 42
    {"CADPAGAMENTOS", "CADPAGAMENTOS"},                                                                   // 43
    {"CADRECEBIMENTOS", "CADRECEBIMENTOS"},                                                               // 44
    {"REGIOES", "Cadastro de UFs"},                                                                       // 45
    {"UNIDADES_MEDIDA", "UNIDADES_MEDIDA"},                                                               // 46
    {"USUARIOS", "USUARIOS"},                                                                             // 47
    {"CALC_PRECOS", "CALC_PRECOS"},                                                                       // 48
    {"CANCBALAN", "CANCBALAN"},                                                                           // 49
    {"CANCELARCUPOM", "CANCELARCUPOM"},                                                                   // 50
    {"CANCELARITEM", "CANCELARITEM"},                                                                     // 51
    {"CANC_NF", "CANC_NF"},                                                                               // 52
    {"CANCELARPGTO", "CANCELARPGTO"},                                                                     // 53
    {"CANCELARVENDA", "CANCELARVENDA"},                                                                   // 54
    {"CARR_DAV_F_VAL", "Carregar para um DAV os itens de um orçamento fora do prazo de validade"},        // 55
    {"APRV_ORC_F_VAL", "Aprovar DAV-Orçamento com prazo de validade expirado/vencido"},                   // 56
    {"APRV_ORC_PR_DES", "Aprovar DAV-Orçamento com preços desatualizados"},                               // 57
    {"CARR_IT_ORC_DAV", "Carregar para um DAV os itens de um orçamento"},                                 // 58
    {"CARR_IT_ORC_QC", "Carregar para um DAV os itens de um orçamento de clientes divergentes"},          // 59
    {"CARTA_CORRECAO", "CARTA_CORRECAO"},                                                                 // 60
    {"CATEGORIAS", "CATEGORIAS"},                                                                         // 61
    {"CEPS", "Cadastro de CEPs"},                                                                         // 62
    {"CFOS", "CFOS"},                                                                                     // 63
    {"CONT_CONTABEIS", "CONT_CONTABEIS"},                                                                 // 64
    {"CIDADES", "CIDADES"},                                                                               // 65
    {"CLASSES", "CLASSES"},                                                                               // 66
    {"CNF_TODOS_CLI", "CNF_TODOS_CLI"},                                                                   // 67
    {"CNF_TODOS_FORN", "CNF_TODOS_FORN"},                                                                 // 68
    {"CNF_UM_CLIENTE", "CNF_UM_CLIENTE"},                                                                 // 69
    {"CNSRECEB", "CNSRECEB"},                                                                             // 70
    {"CON_CAD_CONTRIB", "CON_CAD_CONTRIB"},                                                               // 71
    {"CON_CT", "CON_CT"},                                                                                 // 72
    {"CON_NF_SERV_PRE", "CON_NF_SERV_PRE"},                                                               // 73
    {"CON_NF_SERV_TOM", "CON_NF_SERV_TOM"},                                                               // 74
    {"CON_NFE", "CON_NFE"},                                                                               // 75
    {"CON_RESERV_PED", "CON_RESERV_PED"},                                                                 // 76
    {"CON_STAT_NFE", "CON_STAT_NFE"},                                                                     // 77
    {"CONCLIENTES", "CONCLIENTES"},                                                                       // 78
    {"EXPCLIENTES", "EXPCLIENTES"},                                                                       // 79
    {"OPCOES", "OPCOES"},                                                                                 // 80
    {"CONFORN", "CONFORN"},                                                                               // 81
    {"EXPFORN", "EXPFORN"},                                                                               // 82
    {"CONNOTAS", "CONNOTAS"},                                                                             // 83
    {"EXPNOTAS", "EXPNOTAS"},                                                                             // 84
    {"CONVOLVENDAMEC", "CONVOLVENDAMEC"},                                                                 // 85
    {"CONVOLVENDAVEND", "CONVOLVENDAVEND"},                                                               // 86
    {"CONPAGAMENTOS", "CONPAGAMENTOS"},                                                                   // 87
    {"EXPPAGAMENTOS", "EXPPAGAMENTOS"},                                                                   // 88
    {"CONPRODUTOS", "CONPRODUTOS"},                                                                       // 89
    {"EXPPRODUTOS", "EXPPRODUTOS"},                                                                       // 90
    {"CONPRODUTOSBYSE", "CONPRODUTOSBYSE"},                                                               // 91
    {"CONRECEBIMENTOS", "CONRECEBIMENTOS"},                                                               // 92
    {"EXPRECEBIMENTOS", "EXPRECEBIMENTOS"},                                                               // 93
    {"CONREFERENCIA", "CONREFERENCIA"},                                                                   // 94
    {"CONREQUISICOES", "CONREQUISICOES"},                                                                 // 95
    {"CONTABILISTA", "CONTABILISTA"},                                                                     // 96
    {"CONTAS", "CONTAS"},                                                                                 // 97
    {"CONVENDEDORES", "CONVENDEDORES"},                                                                   // 98
    {"COPIA", "COPIA"},                                                                                   // 99
    {"CP_TODOS_FORN", "CP_TODOS_FORN"},                                                                   // 100
    {"CP_UM_CLIENTE", "CP_UM_CLIENTE"},                                                                   // 101
    {"CR_TODOS_CLI", "CR_TODOS_CLI"},                                                                     // 102
    {"CR_UM_CLIENTE", "CR_UM_CLIENTE"},                                                                   // 103
    {"CUPOM", "CUPOM"},                                                                                   // 104
    {"CUPONS", "CUPONS"},                                                                                 // 105
    {"CUPONSDESCONTO", "CUPONSDESCONTO"},                                                                 // 106
    {"DARDESCSUBTOTAL", "DARDESCSUBTOTAL"},                                                               // 107
    {"DARDESCUNIT", "Dar desconto unitário"},                                                             // 108
    {"DARDESCRECTIT", "DARDESCRECTIT"},                                                                   // 109
    {"DEMONESTOQ", "DEMONESTOQ"},                                                                         // 110
    {"DEMONESTOQSAIDA", "DEMONESTOQSAIDA"},                                                               // 111
    {"DESC_PADRAO", "DESC_PADRAO"},                                                                       // 112
    {"EMI_CUPOM_SAI", "EMI_CUPOM_SAI"},                                                                   // 113
    {"EMI_NF_DEV_ENT", "EMI_NF_DEV_ENT"},                                                                 // 114
    {"EMI_NF_DEV_VEND", "EMI_NF_DEV_VEND"},                                                               // 115
    {"EMI_NF_ENT", "EMI_NF_ENT"},                                                                         // 116
    {"EMI_NF_ENT_IMP", "EMI_NF_ENT_IMP"},                                                                 // 117
    {"EMI_NF_ENTRGFUT", "EMI_NF_ENTRGFUT"},                                                               // 118
    {"EMI_NF_LICIT", "EMI_NF_LICIT"},                                                                     // 119
    {"EMI_NF_OUTR_ENT", "EMI_NF_OUTR_ENT"},                                                               // 120
    {"EMI_NF_OUTR_SAI", "EMI_NF_OUTR_SAI"},                                                               // 121
    {"E_NF_OU_SAI_ESP", "E_NF_OU_SAI_ESP"},                                                               // 122
    {"EMI_NF_SAI", "EMI_NF_SAI"},                                                                         // 123
    {"EMI_NF_SAI_PED", "EMI_NF_SAI_PED"},                                                                 // 124
    {"EMI_NF_SMPL_EMI", "EMI_NF_SMPL_EMI"},                                                               // 125
    {"EMI_NF_TRSF_ENT", "EMI_NF_TRSF_ENT"},                                                               // 126
    {"EMI_NF_TRSF_SAI", "EMI_NF_TRSF_SAI"},                                                               // 127
    {"EMI_NF_VENDA", "EMI_NF_VENDA"},                                                                     // 128
    {"EM_NF_VEN_S_PED", "EM_NF_VEN_S_PED"},                                                               // 129
    {"EMI_NF_VINC_CF", "EMI_NF_VINC_CF"},                                                                 // 130
    {"EMI_ROM_SAI", "EMI_ROM_SAI"},                                                                       // 131
    {"EMI_ROM_SAI_SRV", "EMI_ROM_SAI_SRV"},                                                               // 132
    {"EMI_NF_REM_CONS", "EMI_NF_REM_CONS"},                                                               // 133
    {"EMI_NF_ENTR_CLI", "EMI_NF_ENTR_CLI"},                                                               // 134
    {"EMI_ROM_TRS_SAI", "EMI_ROM_TRS_SAI"},                                                               // 135
    {"EMISSAOBLOQUETO", "EMISSAOBLOQUETO"},                                                               // 136
    {"EMPRESAS", "EMPRESAS"},                                                                             // 137
    {"ENCERRARBAL", "ENCERRARBAL"},                                                                       // 138
    {"ENV_EMAIL_NFE", "ENV_EMAIL_NFE"},                                                                   // 139
    {"ESTACOES", "ESTACOES"},                                                                             // 140
    {"ESTOQAGRUP", "ESTOQAGRUP"},                                                                         // 141
    {"ESTOQUE", "ESTOQUE"},                                                                               // 142
    {"ESTORN_PGTO_PED", "ESTORN_PGTO_PED"},                                                               // 143
    {"EXPORT_BALANCO", "Exportar contagem balanço"},                                                      // 144
    {"EXPORT_FORTES", "EXPORT_FORTES"},                                                                   // 145
    {"EXP_INVENTARIO", "EXP_INVENTARIO"},                                                                 // 146
    {"EXPORT_MGV", "EXPORT_MGV"},                                                                         // 147
    {"EXP_TAB_SYSPDV", "EXP_TAB_SYSPDV"},                                                                 // 148
    {"EXP_XML_NFE", "EXP_XML_NFE"},                                                                       // 149
    {"FECHARCAIXA", "FECHARCAIXA"},                                                                       // 150
    {"FERIADOS", "FERIADOS"},                                                                             // 151
    {"REL_LST_FERIADO", "REL_LST_FERIADO"},                                                               // 152
    {"FINAL_REQUISI", "FINAL_REQUISI"},                                                                   // 153
    {"FINANCEIRO", "FINANCEIRO"},                                                                         // 154
    {"FLUXOCAIXA", "FLUXOCAIXA"},                                                                         // 155
    {"FORNECEDORES", "Fornecedores de Produtos e Servicos"},                                              // 156
    {"FZ_SANGRIA", "FZ_SANGRIA"},                                                                         // 157
    {"FZ_SUPRIMENTO", "FZ_SUPRIMENTO"},                                                                   // 158
    {"FZ_ENT_OPERADOR", "FZ_ENT_OPERADOR"},                                                               // 159
    {"CON_CRD_CLI_CX", "CON_CRD_CLI_CX"},                                                                 // 160
    {"GER_INV_SINTEG", "GER_INV_SINTEG"},                                                                 // 161
    {"GER_SINTEGRA", "GER_SINTEGRA"},                                                                     // 162
    {"GERARPGTOSFIXOS", "GERARPGTOSFIXOS"},                                                               // 163
    {"GERARRECBFIXOS", "GERARRECBFIXOS"},                                                                 // 164
    {"GRAFICOS", "GRAFICOS"},                                                                             // 165
    {"GRAF_RECTA_DESP", "GRAF_RECTA_DESP"},                                                               // 166
    {"GF_PONT_EQB_FIN", "GF_PONT_EQB_FIN"},                                                               // 167
    {"GRAF_ANUAL_VDA", "GRAF_ANUAL_VDA"},                                                                 // 168
    {"IMPORT_BALANCO", "Importador de Balanço"},                                                          // 169
    {"IMP_DADOS", "IMP_DADOS"},                                                                           // 170
    {"IMP_IBPTAX", "IMP_IBPTAX"},                                                                         // 171
    {"IMP_INVENTARIO", "IMP_INVENTARIO"},                                                                 // 172
    {"INUTILIZAR_NFE", "INUTILIZAR_NFE"},                                                                 // 173
    {"JANELAINICIAL", "JANELAINICIAL"},                                                                   // 174
    {"LANBALANCO", "LANBALANCO"},                                                                         // 175
    {"LAN_CONHE_TRANS", "LAN_CONHE_TRANS"},                                                               // 176
    {"CON_ORD_PRO_AVA", "CON_ORD_PRO_AVA"},                                                               // 177
    {"CON_REQUIS_PROD", "CON_REQUIS_PROD"},                                                               // 178
    {"CON_NES_COMP_PR", "CON_NES_COMP_PR"},                                                               // 179
    {"CON_CUSTO_PROD", "CON_CUSTO_PROD"},                                                                 // 180
    {"CON_CAPAC_PROD", "CON_CAPAC_PROD"},                                                                 // 181
    {"CON_TEMPOS_PROD", "CON_TEMPOS_PROD"},                                                               // 182
    {"CON_CONTAS_CTB", "CON_CONTAS_CTB"},                                                                 // 183
    {"LAN_DESPESAS", "LAN_DESPESAS"},                                                                     // 184
    {"LANFATURASPAGA", "LANFATURASPAGA"},                                                                 // 185
    {"LAN_FATURASRECE", "LAN_FATURASRECE"},                                                               // 186
    {"LAN_HIST_NOTA", "LAN_HIST_NOTA"},                                                                   // 187
    {"LAN_HIST_PED", "Lançar histórico do pedido"},                                                       // 188
    {"LAN_HIST_REQ", "LAN_HIST_REQ"},                                                                     // 189
    {"NOTASCOMPRA", "Lançamento de Notas Fiscais de Compra"},                                             // 190
    {"LAN_NF_CONSUM", "LAN_NF_CONSUM"},                                                                   // 191
    {"LAN_NF_DEV_VDA", "LAN_NF_DEV_VDA"},                                                                 // 192
    {"LAN_NF_DEV_CPA", "LAN_NF_DEV_CPA"},                                                                 // 193
    {"LAN_NF_OUTRAS", "LAN_NF_OUTRAS"},                                                                   // 194
    {"LAN_NF_SMPL_LAN", "LAN_NF_SMPL_LAN"},                                                               // 195
    {"LAN_NFS_PREST", "LAN_NFS_PREST"},                                                                   // 196
    {"LAN_NFS_TOMADO", "LAN_NFS_TOMADO"},                                                                 // 197
    {"LAN_NF_TRANSF", "LAN_NF_TRANSF"},                                                                   // 198
    {"LANPEDCOMPRA", "LANPEDCOMPRA"},                                                                     // 199
    {"LAN_RECEITAS", "LAN_RECEITAS"},                                                                     // 200
    {"LANREQUISICAO", "LANREQUISICAO"},                                                                   // 201
    {"LAN_SOLIC_TROCA", "LAN_SOLIC_TROCA"},                                                               // 202
    {"LAN_TRANSF_FIN", "LAN_TRANSF_FIN"},                                                                 // 203
    {"LANREQ_QTDE_ATD", "LANREQ_QTDE_ATD"},                                                               // 204
    {"LEITURAX", "LEITURAX"},                                                                             // 205
    {"MANCONTAS", "MANCONTAS"},                                                                           // 206
    {"MANINVENTARIOS", "MANINVENTARIOS"},                                                                 // 207
    {"GERARSPEDSINTE", "GERARSPEDSINTE"},                                                                 // 208
    {"MAN_TAB_PRECOS", "MAN_TAB_PRECOS"},                                                                 // 209
    {"CAD_INSTR_COB", "Cadastros de Intruções de Cobrança"},                                              // 210
    {"MAN_NCM", "MAN_NCM"},                                                                               // 211
    {"MARCAR_PRECO_NF", "MARCAR_PRECO_NF"},                                                               // 212
    {"MENU_PRODUCAO", "MENU_PRODUCAO"},                                                                   // 213
    {"MOVESTOQUE", "MOVESTOQUE"},                                                                         // 214
    {"TRANSFESTOQUE", "TRANSFESTOQUE"},                                                                   // 215
    {"MOVPDVS", "MOVPDVS"},                                                                               // 216
    {"NF_SERVICOS", "NF_SERVICOS"},                                                                       // 217
    {"NFDEVCOMPRA", "NFDEVCOMPRA"},                                                                       // 218
    {"NFDEVVENDA", "NFDEVVENDA"},                                                                         // 219
    {"NFE_CON_STAT_WS", "NFE_CON_STAT_WS"},                                                               // 220
    {"NFE_ENT_CONTING", "NFE_ENT_CONTING"},                                                               // 221
    {"NFE_SAI_CONTING", "NFE_SAI_CONTING"},                                                               // 222
    {"REL_TRO_EFE_PER", "REL_TRO_EFE_PER"},                                                               // 223
    {"NOTASCOMPRA", "Lançamento de Notas de Compra"},                                                     // 224
    {"LAN_RET_GAR_RMA", "LAN_RET_GAR_RMA"},                                                               // 225
    {"NOTASSAIDA", "NOTASSAIDA"},                                                                         // 226
    {"NRELCOMPRA", "NRELCOMPRA"},                                                                         // 227
    {"NRELSAIDA", "NRELSAIDA"},                                                                           // 228
    {"OCORRENCIAS_BXR", "OCORRENCIAS_BXR"},                                                               // 229
    {"OCORRENCIAS_LAN", "OCORRENCIAS_LAN"},                                                               // 230
    {"OCORRENCIAS_LST", "OCORRENCIAS_LST"},                                                               // 231
    {"ONDEESTADIN", "ONDEESTADIN"},                                                                       // 232
    {"P_ABRIR_DAV", "Roderad: Abrir DAV"},                                                                // 233
    {"P_ABRIR_ORC", "Roderad: Abrir Orçamento"},                                                          // 234
    {"P_ABRIR_OS", "Roderad: Abrir Ordem de Serviço"},                                                    // 235
    {"P_ABRIR_PV", "Roderad: Abrir PV"},                                                                  // 236
    {"P_VISUAL_DAV", "Roderad: Visualizar DAV"},                                                          // 237
    {"P_VISUAL_DAT", "Roderad: Visualizar DAT"},                                                          // 238
    {"P_VISUAL_ORC", "Roderad: Visualizar Orçamento"},                                                    // 239
    {"P_VISUAL_OS", "Roderad: Visualizar Ordem de Serviço"},                                              // 240
    {"P_VISUAL_PV", "Roderad: Visualizar PV"},                                                            // 241
    {"P_CANC_PEDI", "Roderad: Cancelar"},                                                                 // 242
    {"P_CANC_IT_PEDI", "Roderad: Cancelar item"},                                                         // 243
    {"P_CAN_IT_PED_SC", "Roderad: Cancelar item sem conferência de entrada"},                             // 244
    {"P_ESTO_PEDI", "Roderad: Estornar"},                                                                 // 245
    {"P_APROV_ORCA", "P_APROV_ORCA"},                                                                     // 246
    {"P_COMI_P_CR", "P_COMI_P_CR"},                                                                       // 247
    {"P_CONS_CLIE", "Roderad: Consulta Clientes"},                                                        // 248
    {"P_CONS_PROD", "Roderad: Consulta Produtos"},                                                        // 249
    {"P_ELIM_PEND", "Roderad: Eliminar Pend."},                                                           // 250
    {"P_EMIS_NOTA", "P_EMIS_NOTA"},                                                                       // 251
    {"P_FAZER_DAV", "Roderad: Lançar DAV"},                                                               // 252
    {"P_FAZER_ORC", "Roderad: Lançar Orçamento"},                                                         // 253
    {"P_FAZER_OS", "Roderad: Lançar Ordem de Serviço"},                                                   // 254
    {"P_FAZER_PV", "Roderad: Lançar PV"},                                                                 // 255
    {"P_LAN_GARANTIA", "Roderad: Lancamento de Garantia"},                                                // 256
    {"P_PEDIDO_STATUS", "Roderad: Relatório Roderad por Status"},                                         // 257
    {"REL_LUCRA_PED", "REL_LUCRA_PED"},                                                                   // 258
    {"REL_RES_PED_STA", "REL_RES_PED_STA"},                                                               // 259
    {"REL_RES_PED_VEN", "REL_RES_PED_VEN"},                                                               // 260
    {"REL_RES_PED_CRT", "REL_RES_PED_CRT"},                                                               // 261
    {"REL_RES_P_CRT_A", "REL_RES_P_CRT_A"},                                                               // 262
    {"P_REIM_NOTA", "P_REIM_NOTA"},                                                                       // 263
    {"P_RESU_PED1", "Roderad: Relatório Resumo Ped. - Listagem"},                                         // 264
    {"P_RESU_PED2", "P_RESU_PED2"},                                                                       // 265
    {"P_RESU_PED3", "Roderad: Relatório Resumo Ped. por Status"},                                         // 266
    {"P_TROCAS", "P_TROCAS"},                                                                             // 267
    {"P_VARE_ATAC", "P_VARE_ATAC"},                                                                       // 268
    {"P_VEND_SEMSALDO", "Vender sem saldo"},                                                              // 269
    {"P_VER_TODOS_F11", "Roderad: Ver todos os pedidos no F11"},                                          // 270
    {"PAGAMENTOSFIXOS", "PAGAMENTOSFIXOS"},                                                               // 271
    {"PED_OUTROS_VEND", "Roderad: Pode ver pedidos de outros vendedores"},                                // 272
    {"PERMISSOES", "PERMISSOES"},                                                                         // 273
    {"PESQ_PROD_REF", "PESQ_PROD_REF"},                                                                   // 274
    {"PRAZOS", "PRAZOS"},                                                                                 // 275
    {"PRC_PRA_MENOS", "Alterar preço unitário pra menos"},                                                // 276
    {"PRODUTOS", "Cadastro de Produtos & Serviços"},                                                      // 277
    {"PROPR_CONTA_CLI", "PROPR_CONTA_CLI"},                                                               // 278
    {"QUEMDEVENDO", "QUEMDEVENDO"},                                                                       // 279
    {"QUEMESTACDIN", "QUEMESTACDIN"},                                                                     // 280
    {"RAPAGAR", "RAPAGAR"},                                                                               // 281
    {"RARECEBER", "RARECEBER"},                                                                           // 282
    {"RCODBAR", "RCODBAR"},                                                                               // 283
    {"RCOMISVEN", "RCOMISVEN"},                                                                           // 284
    {"RCOMISVENFP", "RCOMISVENFP"},                                                                       // 285
    {"RCRCONV", "RCRCONV"},                                                                               // 286
    {"RCURVAABC", "RCURVAABC"},                                                                           // 287
    {"RCURVAABC_CLS", "RCURVAABC_CLS"},                                                                   // 288
    {"REAJUSTEPRECOS", "REAJUSTEPRECOS"},                                                                 // 289
    {"RECBTOSFIXOS", "RECBTOSFIXOS"},                                                                     // 290
    {"RECEBIMENTOS", "RECEBIMENTOS"},                                                                     // 291
    {"REDUCAOZ", "REDUCAOZ"},                                                                             // 292
    {"REGIOES", "Cadastro de Regioes"},                                                                   // 293
    {"REIMP_NF1", "REIMP_NF1"},                                                                           // 294
    {"RAUDITORIA", "Relatório de Auditoria do Estoque do Produto"},                                       // 295
    {"AUDITORIA_MOVIM", "AUDITORIA_MOVIM"},                                                               // 296
    {"RL_PRODUCAO_PRO", "RL_PRODUCAO_PRO"},                                                               // 297
    {"RL_ORD_PRODUCAO", "RL_ORD_PRODUCAO"},                                                               // 298
    {"HIST_ORD_PRODUC", "HIST_ORD_PRODUC"},                                                               // 299
    {"PER_MAT_PR_PROD", "PER_MAT_PR_PROD"},                                                               // 300
    {"AUXBALANCO", "AUXBALANCO"},                                                                         // 301
    {"REL_CF_EMI_PERI", "REL_CF_EMI_PERI"},                                                               // 302
    {"REL_CL_N_CP_NDI", "REL_CL_N_CP_NDI"},                                                               // 303
    {"REL_COMP_X_VEND", "REL_COMP_X_VEND"},                                                               // 304
    {"REL_CPR_FORN", "REL_CPR_FORN"},                                                                     // 305
    {"REL_CTAS_SALDO", "REL_CTAS_SALDO"},                                                                 // 306
    {"REL_DAV_EMIT", "REL_DAV_EMIT"},                                                                     // 307
    {"REL_DAV_FAT", "REL_DAV_FAT"},                                                                       // 308
    {"REL_DEM_CST", "REL_DEM_CST"},                                                                       // 309
    {"REL_DEM_CST_EXP", "REL_DEM_CST_EXP"},                                                               // 310
    {"REL_DEM_VDA", "REL_DEM_VDA"},                                                                       // 311
    {"REL_DEM_VDA_SIM", "REL_DEM_VDA_SIM"},                                                               // 312
    {"REL_DEM_SET", "REL_DEM_SET"},                                                                       // 313
    {"REL_DF_CFOP", "REL_DF_CFOP"},                                                                       // 314
    {"REL_DF_CFOP_UF", "REL_DF_CFOP_UF"},                                                                 // 315
    {"REL_DF_CST", "REL_DF_CST"},                                                                         // 316
    {"REL_DF_EMI_PERI", "REL_DF_EMI_PERI"},                                                               // 317
    {"REL_DF_UF", "REL_DF_UF"},                                                                           // 318
    {"REL_DRE", "REL_DRE"},                                                                               // 319
    {"REL_FAT_ANALITI", "REL_FAT_ANALITI"},                                                               // 320
    {"REL_HIST_PED", "Relatório de Histórico de Pedido"},                                                 // 321
    {"REL_HIST_REQ", "REL_HIST_REQ"},                                                                     // 322
    {"REL_IMP_RECIBO", "REL_IMP_RECIBO"},                                                                 // 323
    {"REL_INV_EST", "REL_INV_EST"},                                                                       // 324
    {"REL_INV_QT_EST", "REL_INV_QT_EST"},                                                                 // 325
    {"REL_INADIMPLEC", "REL_INADIMPLEC"},                                                                 // 326
    {"REL_INADI_ANUAL", "REL_INADI_ANUAL"},                                                               // 327
    {"REL_LST_BANCOS", "REL_LST_BANCOS"},                                                                 // 328
    {"REL_LST_CATEG", "REL_LST_CATEG"},                                                                   // 329
    {"REL_LST_CFOPS", "REL_LST_CFOPS"},                                                                   // 330
    {"REL_LST_CLASSE", "REL_LST_CLASSE"},                                                                 // 331
    {"REL_LST_ESTAC", "REL_LST_ESTAC"},                                                                   // 332
    {"REL_LST_IT_NFE", "REL_LST_IT_NFE"},                                                                 // 333
    {"REL_LST_IT_NFS", "REL_LST_IT_NFS"},                                                                 // 334
    {"REL_LST_PRD_TRB", "REL_LST_PRD_TRB"},                                                               // 335
    {"REL_LST_SLC_TRC", "REL_LST_SLC_TRC"},                                                               // 336
    {"REL_LST_SUBCLS", "REL_LST_SUBCLS"},                                                                 // 337
    {"REL_LST_UFS", "REL_LST_UFS"},                                                                       // 338
    {"REL_LST_USUARIO", "REL_LST_USUARIO"},                                                               // 339
    {"LIST_PERM_USUAR", "LIST_PERM_USUAR"},                                                               // 340
    {"REL_MOV_ECF", "REL_MOV_ECF"},                                                                       // 341
    {"REL_NF_ENT_PER", "REL_NF_ENT_PER"},                                                                 // 342
    {"REL_NF_SAI_PER", "REL_NF_SAI_PER"},                                                                 // 343
    {"REL_PAG_ANALIT", "REL_PAG_ANALIT"},                                                                 // 344
    {"REL_PAG_LAN_EFE", "REL_PAG_LAN_EFE"},                                                               // 345
    {"REL_PAG_POR_CAT", "REL_PAG_POR_CAT"},                                                               // 346
    {"REL_PIS_COF_CST", "REL_PIS_COF_CST"},                                                               // 347
    {"REL_PIS_COF_NCM", "REL_PIS_COF_NCM"},                                                               // 348
    {"REL_PIS_COFINS", "REL_PIS_COFINS"},                                                                 // 349
    {"REL_POS_ATU_EST", "REL_POS_ATU_EST"},                                                               // 350
    {"REL_PRO_SEM_SAI", "REL_PRO_SEM_SAI"},                                                               // 351
    {"REL_PROD_SEMEL", "REL_PROD_SEMEL"},                                                                 // 352
    {"REL_QUEBRA_SEQ", "REL_QUEBRA_SEQ"},                                                                 // 353
    {"REL_REC_ANA", "REL_REC_ANA"},                                                                       // 354
    {"REL_REC_LAN_EFE", "REL_REC_LAN_EFE"},                                                               // 355
    {"REL_REC_POR_CAT", "REL_REC_POR_CAT"},                                                               // 356
    {"REL_REC_POR_VDR", "REL_REC_POR_VDR"},                                                               // 357
    {"REL_REC_COBRANC", "REL_REC_COBRANC"},                                                               // 358
    {"REL_RES_CP", "REL_RES_CP"},                                                                         // 359
    {"REL_RES_CR", "REL_RES_CR"},                                                                         // 360
    {"REL_REC_LOCAL", "REL_REC_LOCAL"},                                                                   // 361
    {"REL_RESERV_PED", "Relatório de Reservas dos Roderad"},                                              // 362
    {"REL_SUGES_CPR", "REL_SUGES_CPR"},                                                                   // 363
    {"REL_VD_PER_EST", "REL_VD_PER_EST"},                                                                 // 364
    {"REL_VENDA_FORN", "REL_VENDA_FORN"},                                                                 // 365
    {"RELQUANTPROD", "RELQUANTPROD"},                                                                     // 366
    {"RELS_RESUMO_VEN", "RELS_RESUMO_VEN"},                                                               // 367
    {"REL_RES_VEND_UF", "REL_RES_VEND_UF"},                                                               // 368
    {"RES_VEN_MOD_DOC", "RES_VEN_MOD_DOC"},                                                               // 369
    {"RES_VEN_FORPGTO", "RES_VEN_FORPGTO"},                                                               // 370
    {"REL_AP_RES_VEND", "REL_AP_RES_VEND"},                                                               // 371
    {"RES_ANALI_VENDA", "RES_ANALI_VENDA"},                                                               // 372
    {"LIST_VENDA_CANC", "LIST_VENDA_CANC"},                                                               // 373
    {"REL_EVO_REC_LIQ", "REL_EVO_REC_LIQ"},                                                               // 374
    {"RINVENTARIOEST", "RINVENTARIOEST"},                                                                 // 375
    {"RLISTPRE", "RLISTPRE"},                                                                             // 376
    {"RLUCRAT", "RLUCRAT"},                                                                               // 377
    {"RNOTASSAIDA", "RNOTASSAIDA"},                                                                       // 378
    {"RPAGAS", "RPAGAS"},                                                                                 // 379
    {"RPRODPORCLASSE", "RPRODPORCLASSE"},                                                                 // 380
    {"RSUGCOMPRA", "RSUGCOMPRA"},                                                                         // 381
    {"RTRANSESTOQ", "RTRANSESTOQ"},                                                                       // 382
    {"RTROCAS", "RTROCAS"},                                                                               // 383
    {"RVENDAS_CLI", "RVENDAS_CLI"},                                                                       // 384
    {"RVENDASFF", "RVENDASFF"},                                                                           // 385
    {"RVENDFP", "RVENDFP"},                                                                               // 386
    {"RVENDPC", "RVENDPC"},                                                                               // 387
    {"RVENDPER", "RVENDPER"},                                                                             // 388
    {"RVENDPP", "RVENDPP"},                                                                               // 389
    {"RVENDPVEND", "RVENDPVEND"},                                                                         // 390
    {"SETORES", "SETORES"},                                                                               // 391
    {"SINC_PROD", "SINC_PROD"},                                                                           // 392
    {"STATUSCAIXA", "STATUSCAIXA"},                                                                       // 393
    {"STATUSPDVS", "STATUSPDVS"},                                                                         // 394
    {"SUBCLASSES", "SUBCLASSES"},                                                                         // 395
    {"TABELA_NCM", "TABELA_NCM"},                                                                         // 396
    {"CLA_TRI_IBS_CBS", "CLA_TRI_IBS_CBS"},                                                               // 397
    {"CST_IBS_CBS", "CST_IBS_CBS"},                                                                       // 398
    {"TIPOS_NOTA", "TIPOS_NOTA"},                                                                         // 399
    {"TROCAR_ITEM_NF", "TROCAR_ITEM_NF"},                                                                 // 400
    {"TROCARCAIXA", "TROCARCAIXA"},                                                                       // 401
    {"UNIFICAR_PED", "UNIFICAR_PED"},                                                                     // 402
    {"USUARIO_REMOTO", "USUARIO_REMOTO"},                                                                 // 403
    {"VALIDA_AUTEN", "VALIDA_AUTEN"},                                                                     // 404
    {"VENDADIRETA", "VENDADIRETA"},                                                                       // 405
    {"VENDAS", "VENDAS"},                                                                                 // 406
    {"VENDASPCLASSE", "VENDASPCLASSE"},                                                                   // 407
    {"VENDEDORES", "VENDEDORES"},                                                                         // 408
    {"VER_FONECEL_CLI", "Permitir visualizar telefone e celular na pesquisa do cliente"},                 // 409
    {"VER_HIST_CP_PRD", "Estatísticas: Ver Histórico de Compras do Produto"},                             // 410
    {"VER_HIST_VD_PRD", "Estatísticas: Ver Histórico de Vendas do Produto"},                              // 411
    {"VER_HIST_PR_PRD", "Estatísticas: Ver Histórico de Preços do Produto"},                              // 412
    {"VER_CONSUMO_PRD", "Estatísticas: Ver Compras X Vendas do Produto"},                                 // 413
    {"VER_CV_PRD", "Estatísticas: Ver Compras/Vendas do Produto"},                                        // 414
    {"VERCUSTOPSQPROD", "VERCUSTOPSQPROD"},                                                               // 415
    {"WEB_BAIX_ARQ", "WEB_BAIX_ARQ"},                                                                     // 416
    {"WEB_CON_EST_LOJ", "WEB_CON_EST_LOJ"},                                                               // 417
    {"WEB_ENVI_ARQ", "WEB_ENVI_ARQ"},                                                                     // 418
    {"WEB_PREP_ARQ", "WEB_PREP_ARQ"},                                                                     // 419
    {"WEB_VIS_REL_REC", "WEB_VIS_REL_REC"},                                                               // 420
    {"ZERARESTOQUE", "ZERARESTOQUE"},                                                                     // 421
    {"REL_COMIS_VCG", "REL_COMIS_VCG"},                                                                   // 422
    {"CAD_AGENTES_COB", "CAD_AGENTES_COB"},                                                               // 423
    {"CAD_INSTR_COB", "Cadastro de instruções de cobrança"},                                              // 424
    {"CON_CR_BAIXADOS", "CON_CR_BAIXADOS"},                                                               // 425
    {"GRUPO_USUARIOS", "GRUPO_USUARIOS"},                                                                 // 426
    {"CONCIL_BANCARIA", "CONCIL_BANCARIA"},                                                               // 427
    {"FORMAS_PGTO", "FORMAS_PGTO"},                                                                       // 428
    {"REC_PRODUCAO", "REC_PRODUCAO"},                                                                     // 429
    {"ENG_PROCESSOS", "ENG_PROCESSOS"},                                                                   // 430
    {"COMPOS_PRODUTOS", "COMPOS_PRODUTOS"},                                                               // 431
    {"SIT_ORD_PRODUC", "SIT_ORD_PRODUC"},                                                                 // 432
    {"MAPA_PRODUCAO", "MAPA_PRODUCAO"},                                                                   // 433
    {"DIAS_UTEIS", "DIAS_UTEIS"},                                                                         // 434
    {"CTRL_LOT_SRL", "CTRL_LOT_SRL"},                                                                     // 435
    {"ATEND_REQUIS_OP", "ATEND_REQUIS_OP"},                                                               // 436
    {"LANC_OP", "LANC_OP"},                                                                               // 437
    {"INICIAR_OP", "INICIAR_OP"},                                                                         // 438
    {"PAUSAR_OP ", "PAUSAR_OP "},                                                                         // 439
    {"APONTAR_OP", "APONTAR_OP"},                                                                         // 440
    {"FINALIZAR_OP", "FINALIZAR_OP"},                                                                     // 441
    {"CANCELAR_OP", "CANCELAR_OP"},                                                                       // 442
    {"LANC_HIST_OP", "LANC_HIST_OP"},                                                                     // 443
    {"RES_COMP_P_FORN", "RES_COMP_P_FORN"},                                                               // 444
    {"RES_COMP_P_CLAS", "RES_COMP_P_CLAS"},                                                               // 445
    {"RES_COMP_P_SUBC", "RES_COMP_P_SUBC"},                                                               // 446
    {"RES_COMP_P_UF", "RES_COMP_P_UF"},                                                                   // 447
    {"RES_COMP_P_REGI", "RES_COMP_P_REGI"},                                                               // 448
    {"RES_COMP_P_FABR", "RES_COMP_P_FABR"},                                                               // 449
    {"REL_LIS_CONS_ES", "REL_LIS_CONS_ES"},                                                               // 450
    {"MOV_RECURSOS", "MOV_RECURSOS"},                                                                     // 451
    {"CONFIG_CENT_RES", "CONFIG_CENT_RES"},                                                               // 452
    {"DEMO_FISC_ESTOQ", "DEMO_FISC_ESTOQ"},                                                               // 453
    {"REL_APUR_IPI", "REL_APUR_IPI"},                                                                     // 454
    {"REL_APUR_ICMS", "REL_APUR_ICMS"},                                                                   // 455
    {"CON_AVAN_CHEQUE", "CON_AVAN_CHEQUE"},                                                               // 456
    {"REL_VDA_PRD_CLI", "REL_VDA_PRD_CLI"},                                                               // 457
    {"POS", "POS"},                                                                                       // 458
    {"ANP", "ANP"},                                                                                       // 459
    {"CADROTAS", "CADROTAS"},                                                                             // 460
    {"REL_CNF_LNC_FIN", "REL_CNF_LNC_FIN"},                                                               // 461
    {"REL_DIARIO", "REL_DIARIO"},                                                                         // 462
    {"REL_RES_FIN_DIA", "REL_RES_FIN_DIA"},                                                               // 463
    {"REL_RAZAO", "REL_RAZAO"},                                                                           // 464
    {"REL_LIVRO_CAIXA", "REL_LIVRO_CAIXA"},                                                               // 465
    {"REL_RES_DESPESA", "REL_RES_DESPESA"},                                                               // 466
    {"REL_RES_RECEITA", "REL_RES_RECEITA"},                                                               // 467
    {"REL_BALANCETE", "REL_BALANCETE"},                                                                   // 468
    {"REL_PLANO_CONTA", "REL_PLANO_CONTA"},                                                               // 469
    {"REL_CONSC_BANCA", "REL_CONSC_BANCA"},                                                               // 470
    {"REL_FLUXO_CAIXA", "REL_FLUXO_CAIXA"},                                                               // 471
    {"SOLICIT_COMPRAS", "SOLICIT_COMPRAS"},                                                               // 472
    {"CON_SOLIC_COMP", "CON_SOLIC_COMP"},                                                                 // 473
    {"COTACAO", "COTACAO"},                                                                               // 474
    {"LAN_FINANCEIROS", "LAN_FINANCEIROS"},                                                               // 475
    {"CON_LAN_FINAN", "CON_LAN_FINAN"},                                                                   // 476
    {"EXC_LAN_FINAN", "EXC_LAN_FINAN"},                                                                   // 477
    {"S_ORCAMENTO", "S_ORCAMENTO"},                                                                       // 478
    {"S_ORDEM_SERV", "S_ORDEM_SERV"},                                                                     // 479
    {"S_LAN_INCID", "S_LAN_INCID"},                                                                       // 480
    {"S_APROV_ORCA", "S_APROV_ORCA"},                                                                     // 481
    {"S_CONCLUIR_OS", "S_CONCLUIR_OS"},                                                                   // 482
    {"S_RESU_OS_CLI", "S_RESU_OS_CLI"},                                                                   // 483
    {"S_RESU_OS_VEND", "S_RESU_OS_VEND"},                                                                 // 484
    {"S_OS_ITEM", "S_OS_ITEM"},                                                                           // 485
    {"S_INCID_PADRAO", "S_INCID_PADRAO"},                                                                 // 486
    {"S_SERVICO_EXEC", "S_SERVICO_EXEC"},                                                                 // 487
    {"S_COMIS_TECNI", "S_COMIS_TECNI"},                                                                   // 488
    {"S_TAB_PRECOS", "S_TAB_PRECOS"},                                                                     // 489
    {"S_CAD_CLIENTE", "S_CAD_CLIENTE"},                                                                   // 490
    {"S_CAD_MECANI", "S_CAD_MECANI"},                                                                     // 491
    {"S_CAD_TIPO_VEIC", "S_CAD_TIPO_VEIC"},                                                               // 492
    {"S_CANC_OS", "S_CANC_OS"},                                                                           // 493
    {"S_ESTO_OS", "S_ESTO_OS"},                                                                           // 494
    {"S_CONFIG_IMPRES", "S_CONFIG_IMPRES"},                                                               // 495
    {"S_CAD_SITUACAO", "S_CAD_SITUACAO"},                                                                 // 496
    {"S_CAD_VEICULO", "S_CAD_VEICULO"},                                                                   // 497
    {"S_COMISSAO_OS", "S_COMISSAO_OS"},                                                                   // 498
    {"S_CHECK_LIST", "S_CHECK_LIST"},                                                                     // 499
    {"S_SERV_EXEC_2", "S_SERV_EXEC_2"},                                                                   // 500
    {"S_CON_VEICULO", "S_CON_VEICULO"},                                                                   // 501
    {"S_CON_PRODUTOS", "S_CON_PRODUTOS"},                                                                 // 502
    {"S_CON_CLIENTE", "S_CON_CLIENTE"},                                                                   // 503
    {"S_GARANTIA", "S_GARANTIA"},                                                                         // 504
    {"S_RESUMO_DIARIO", "S_RESUMO_DIARIO"},                                                               // 505
    {"S_SERV_EXEC_FP", "S_SERV_EXEC_FP"},                                                                 // 506
    {"S_ABRIR_OS", "S_ABRIR_OS"},                                                                         // 507
    {"S_ABRIR_ORCA", "S_ABRIR_ORCA"},                                                                     // 508
    {"S_SERV_EXEC_SMP", "S_SERV_EXEC_SMP"},                                                               // 509
    {"PERM_OS_SEM_ODO", "PERM_OS_SEM_ODO"},                                                               // 510
    {"NRELPEDCOMPRA", "Relatório de Pedido de Compra"},                                                   // 511
    {"S_PESQ_NOME_CLI", "Pesquisar pelo nome do cliente (Service)"},                                      // 512
    {"S_PESQ_DATA", "Pesquisar pelo data de emissão da OS (Service)"},                                    // 513
    {"S_PESQ_STATUS", "S_PESQ_STATUS"},                                                                   // 514
    {"S_PESQ_DESC_VEI", "Pesquisar pela descrição do veículo (Service)"},                                 // 515
    {"S_PESQ_CHAS_VEI", "Pesquisar pelo número do chassi do veículo (Service)"},                          // 516
    {"S_PESQ_MOD_VEI", "Pesquisar pelo modelo do veículo (Service)"},                                     // 517
    {"S_PESQ_TIPO_VEI", "Pesquisar pelo tipo de veículo (Service)"},                                      // 518
    {"S_PESQ_SITU_OS", "Pesquisar pela situação da(o) os/orçamento (Service)"},                           // 519
    {"S_EXCLUIR_IT_OS", "S_EXCLUIR_IT_OS"},                                                               // 520
    {"MDFE", "MDFE"},                                                                                     // 521
    {"VEICULO_PROP", "VEICULO_PROP"},                                                                     // 522
    {"VEICULOS", "VEICULOS"},                                                                             // 523
    {"CONDUTOR_VEIC", "CONDUTOR_VEIC"},                                                                   // 524
    {"ENVIAR_MDFE", "ENVIAR_MDFE"},                                                                       // 525
    {"INC_CONDUT_MDFE", "INC_CONDUT_MDFE"},                                                               // 526
    {"ENCERRAR_MDFE", "ENCERRAR_MDFE"},                                                                   // 527
    {"CANCELAR_MDFE", "CANCELAR_MDFE"},                                                                   // 528
    {"ALT_NUM_MDFE", "ALT_NUM_MDFE"},                                                                     // 529
    {"ADM_CARTOES", "Permite cadastrar administradores de cartão"},                                       // 530
    {"ABA_FINAC_STCLI", "Permite exibir ABA financeiro na tela de situação do cliente"},                  // 531
    {"ABA_CP_FP_STCLI", "Permite exibir ABA compras por formas de pgto na tela de situação do cliente"},  // 532
    {"EMI_NF1S_S_PED", "EMI_NF1S_S_PED"},                                                                 // 533
    {"ALT_NUM_NFCE", "ALT_NUM_NFCE"},                                                                     // 534
    {"ALT_NUM_LOTE", "ALT_NUM_LOTE"},                                                                     // 535
    {"EMI_NF1S_S_ESP", "EMI_NF1S_S_ESP"},                                                                 // 536
    {"REL_VENDIDO_DIA", "REL_VENDIDO_DIA"},                                                               // 537
    {"REL_HT_RQ_PROD", "REL_HT_RQ_PROD"},                                                                 // 538
    {"SEGURADORA", "SEGURADORA"},                                                                         // 539
    {"NRELPEDCOMPRA", "Cadastro de Seguradoras"},                                                         // 540
    {"P_COMSERVPRDSEP", "P_COMSERVPRDSEP"},                                                               // 541
    {"S_COMSERVPRDSEP", "S_COMSERVPRDSEP"},                                                               // 542
    {"MOTORISTAS", "MOTORISTAS"},                                                                         // 543
    {"VEIC_TIPOS", "VEIC_TIPOS"},                                                                         // 544
    {"LAN_ORD_ENT_ROT", "LAN_ORD_ENT_ROT"},                                                               // 545
    {"LAN_ORD_ENT", "LAN_ORD_ENT"},                                                                       // 546
    {"CON_ORD_ENT", "CON_ORD_ENT"},                                                                       // 547
    {"LEITURA_ARQ_RET", "LEITURA_ARQ_RET"},                                                               // 548
    {"REL_FAT_COMISS", "REL_FAT_COMISS"},                                                                 // 549
    {"FECH_FAT_COMISS", "FECH_FAT_COMISS"},                                                               // 550
    {"ENTREGADORES", "ENTREGADORES"},                                                                     // 551
    {"REL_ENTREGAS", "REL_ENTREGAS"},                                                                     // 552
    {"REL_FECHA_CX", "REL_FECHA_CX"},                                                                     // 553
    {"FIN_ENTREGAS", "FIN_ENTREGAS"},                                                                     // 554
    {"PAG_CONTAS_CX", "PAG_CONTAS_CX"},                                                                   // 555
    {"REC_CONTAS_CX", "REC_CONTAS_CX"},                                                                   // 556
    {"CONFIG_CAIXA", "CONFIG_CAIXA"},                                                                     // 557
    {"REIMP_CUPOM_CX", "REIMP_CUPOM_CX"},                                                                 // 558
    {"LAN_ADIANT_CX", "LAN_ADIANT_CX"},                                                                   // 559
    {"LAN_RESSAR_CX", "LAN_RESSAR_CX"},                                                                   // 560
    {"CAD_MOTIVO_DEV", "CAD_MOTIVO_DEV"},                                                                 // 561
    {"LAN_DEV_VENDA", "LAN_DEV_VENDA"},                                                                   // 562
    {"CENTRO_CUSTOS", "CENTRO_CUSTOS"},                                                                   // 563
    {"DASHBOARD_FINC", "DASHBOARD_FINC"},                                                                 // 564
    {"REL_DSP_RES_CC", "REL_DSP_RES_CC"},                                                                 // 565
    {"REL_DSP_RES_CAT", "REL_DSP_RES_CAT"},                                                               // 566
    {"REL_DSP_CC", "REL_DSP_CC"},                                                                         // 567
    {"REL_DSP_CAT", "REL_DSP_CAT"},                                                                       // 568
    {"REL_DSP_FORN", "REL_DSP_FORN"},                                                                     // 569
    {"REL_DSP_MT_CC", "REL_DSP_MT_CC"},                                                                   // 570
    {"REL_DSP_MT_CAT", "REL_DSP_MT_CAT"},                                                                 // 571
    {"REL_DSP_DEM_CC", "REL_DSP_DEM_CC"},                                                                 // 572
    {"RMA", "RMA"},                                                                                       // 573
    {"RMA_MOTIVOS", "RMA_MOTIVOS"},                                                                       // 574
    {"REL_CREDITOS", "REL_CREDITOS"},                                                                     // 575
    {"REL_DEV_PERIODO", "REL_DEV_PERIODO"},                                                               // 576
    {"REL_DEV_PER_PRD", "REL_DEV_PER_PRD"},                                                               // 577
    {"REL_DEV_MOT", "REL_DEV_MOT"},                                                                       // 578
    {"VER_PRC_AB_PSQ", "Visualizar os preços A e B na pesquisa de produtos"},                             // 579
    {"VER_PRC_ATC_PSQ", "Visualizar os preço de atacado na pesquisa de produtos"},                        // 580
    {"MARCAS", "MARCAS"},                                                                                 // 581
    {"REL_MOV_CX_PDVS", "REL_MOV_CX_PDVS"},                                                               // 582
    {"CMP_CRD_CFG_IMP", "CMP_CRD_CFG_IMP"},                                                               // 583
    {"REIMP_COMP_CRED", "REIMP_COMP_CRED"},                                                               // 584
    {"REL_LIST_RESSAR", "REL_LIST_RESSAR"},                                                               // 585
    {"MAN_CREDITOS", "MAN_CREDITOS"},                                                                     // 586
    {"REL_RISCO_CRED", "REL_RISCO_CRED"},                                                                 // 587
    {"REL_LST_DEVEDRS", "REL_LST_DEVEDRS"},                                                               // 588
    {"REL_LST_CREDITO", "REL_LST_CREDITO"},                                                               // 589
    {"MAN_ITENS_INV", "MAN_ITENS_INV"},                                                                   // 590
    {"REL_DEVOL_VEND", "REL_DEVOL_VEND"},                                                                 // 591
    {"REL_GIRO_COBERT", "REL_GIRO_COBERT"},                                                               // 592
    {"REL_DIF_ESTOQUE", "REL_DIF_ESTOQUE"},                                                               // 593
    {"REL_EST_PAR_RES", "REL_EST_PAR_RES"},                                                               // 594
    {"REL_AJS_ESTOQUE", "REL_AJS_ESTOQUE"},                                                               // 595
    {"EXCL_ITEM_PED", "Excluir item do pedido"},                                                          // 596
    {"MFE", "MFE"},                                                                                       // 597
    {"LAN_CFE", "LAN_CFE"},                                                                               // 598
    {"REL_ACMP_PD_RMA", "REL_ACMP_PD_RMA"},                                                               // 599
    {"TAB_PRECO", "TAB_PRECO"},                                                                           // 600
    {"CAD_REPL_FILIAL", "CAD_REPL_FILIAL"},                                                               // 601
    {"ALIQ_ICMS", "ALIQ_ICMS"},                                                                           // 602
    {"MAN_PRODUTOS", "MAN_PRODUTOS"},                                                                     // 603
    {"MOVPDVSPERIO", "MOVPDVSPERIO"},                                                                     // 604
    {"REL_COMIS_PED_A", "REL_COMIS_PED_A"},                                                               // 605
    {"REL_ENTREG_PED", "REL_ENTREG_PED"},                                                                 // 606
    {"SOLIC_CPR_APROV", "SOLIC_CPR_APROV"},                                                               // 607
    {"SOLIC_CPR_RECUS", "SOLIC_CPR_RECUS"},                                                               // 608
    {"SOLIC_CPR_CANCE", "SOLIC_CPR_CANCE"},                                                               // 609
    {"SOLIC_CPR_FINAL", "SOLIC_CPR_FINAL"},                                                               // 610
    {"SOLIC_CPR_ESTOR", "SOLIC_CPR_ESTOR"},                                                               // 611
    {"CARTOES_BAND", "CARTOES_BAND"},                                                                     // 612
    {"CARTOES_ANTECIP", "CARTOES_ANTECIP"},                                                               // 613
    {"CARTOES_PARC", "CARTOES_PARC"},                                                                     // 614
    {"CON_RECBT_ELETR", "CON_RECBT_ELETR"},                                                               // 615
    {"CON_FICHA_KARDX", "CON_FICHA_KARDX"},                                                               // 616
    {"VER_VR_LST_OS", "VER_VR_LST_OS"},                                                                   // 617
    {"VER_VEND_LST_OS", "VER_VEND_LST_OS"},                                                               // 618
    {"CON_NOTAS_ITEMS", "CON_NOTAS_ITEMS"},                                                               // 619
    {"ATLZ_TABELA_NCM", "ATLZ_TABELA_NCM"},                                                               // 620
    {"PROD_IMG_EDIT", "PROD_IMG_EDIT"},                                                                   // 621
    {"CON_RODERAD_CPR", "CON_RODERAD_CPR"},                                                               // 622
    {"CON_RODERAD_VDA", "CON_RODERAD_VDA"},                                                               // 623
    {"CON_SERVICOS", "CON_SERVICOS"},                                                                     // 624
    {"APROV_PED_COMP", "APROV_PED_COMP"},                                                                 // 625
    {"RECUS_PED_COMP", "RECUS_PED_COMP"},                                                                 // 626
    {"ESTORN_PED_COMP", "ESTORN_PED_COMP"},                                                               // 627
    {"SUGEST_COMPRA", "SUGEST_COMPRA"},                                                                   // 628
    {"BX_PED_COMP_INC", "BX_PED_COMP_INC"},                                                               // 629
    {"ATLZ_CUSTO_MED", "ATLZ_CUSTO_MED"},                                                                 // 630
    {"CALC_PRECO_PROD", "CALC_PRECO_PROD"},                                                               // 631
    {"CON_DOC_SAI_PRD", "CON_DOC_SAI_PRD"},                                                               // 632
    {"CON_DOC_ENT_PRD", "CON_DOC_ENT_PRD"},                                                               // 633
    {"CON_PROD_S_SAID", "CON_PROD_S_SAID"},                                                               // 634
    {"CON_VDAS_P_HORA", "CON_VDAS_P_HORA"},                                                               // 635
    {"CANC_SC_PED_CPA", "CANC_SC_PED_CPA"},                                                               // 636
    {"DESV_SC_PED_CPA", "DESV_SC_PED_CPA"},                                                               // 637
    {"CON_AVAN_VENDAS", "CON_AVAN_VENDAS"},                                                               // 638
    {"CALC_ESTOQ_MIN", "CALC_ESTOQ_MIN"},                                                                 // 639
    {"BX_CFE_SEM_CONF", "Permite baixar cupom sem conferência de entrada"},                               // 640
};

// Stops the build when a row is added or removed without changing the number here, which catches a
// line lost or doubled in an edit or a merge. The division gives the row count: with two 8-byte
// pointers per row, 10240 / 16 = 640. It checks the count alone, so a changed key, a repeated key
// or two swapped rows still compile. When the table grows on purpose, raise this number and
// continue the row numbers at the line ends.
static_assert(sizeof(kCatalogo) / sizeof(kCatalogo[0]) == 640, "the catalog holds 640 entries");

}  // namespace

// Builds the list anew on each call and caches nothing, so two callers get separate lists and a
// change made to one doesn't show in the other. The returned pointer is never null; if memory runs
// out or adding an entry throws, the exception reaches the caller instead.
std::unique_ptr<core::TPermissoes> CriarCatalogoPermissoes() {
    // Held by a unique_ptr from the start, so if an exception leaves the loop halfway, the partly
    // filled list is destroyed rather than leaked.
    auto lista = std::make_unique<core::TPermissoes>();
    // Adds rows in table order with no sorting and no check for repeated keys in this loop: row 1
    // becomes Create("ABRIRCAIXA", "Abrir Caixa", 0) and row 640, BX_CFE_SEM_CONF, comes last. A
    // key that stands in two rows is therefore passed to Add twice, each time with the description
    // of its own row. The third argument is 0 for every row, so the table can't give one
    // permission a different value there. The loop variable is a reference, so no row is copied.
    for (const auto& e : kCatalogo) lista->Add(core::TPermissao::Create(e.chave, e.descricao, 0));
    // Returning the local unique_ptr moves it out, so ownership of the list passes to the caller
    // without copying the list or its entries.
    return lista;
}

}  // namespace brevanto
