/* VelqorFramework: printer-access library for the 610-series printers.
 *
 * Fifteen blocking C functions. Every function returns 1 on success and
 * another value on failure:
 *    0  the printer refused the command or reported an error,
 *   -1  no printer answered (nothing found, no answer in time),
 *   -2  bad argument, or the call does not fit the state (no product chosen,
 *       no printer found yet).
 *
 * Texts are zero-terminated Windows-1252 bytes, passed unchanged.
 * Answer buffers are written in place and never beyond their width:
 * 20 characters for the model ("81") and the serial number ("78"), one
 * character for a flag ("57", Z pending). A shorter answer is ended by a zero
 * byte inside the width; a failed call writes nothing. Flags are "0" or "1".
 *
 * Ports: the colon-separated device paths in the environment variable
 * VELQOR_PORTS; without it every /dev/ttyS*, /dev/ttyUSB* and /dev/ttyACM*
 * that opens. A port is taken exclusively (flock) and set raw 8N1 without flow
 * control. The port found stays open until the product changes.
 *
 * Time limits (each call ends within its limit, whatever the line does):
 *   eBuscarPortaVelocidade_ECF_Velqor            10 s (300 ms per port and speed)
 *   eBuscarPortaVelocidade_ZENT_VelqorFramework  10 s (200 ms per port and speed)
 *   information reads, Z-pending query           10 s
 *   receipt open, sale, payment, close, cancel   30 s
 *   X reading and Z reduction                   180 s (the printer prints meanwhile)
 *   iImprimirTexto_ZENT_VelqorFramework           1 s plus the time the bytes take
 *                                                 on the line at its speed, then
 *                                                 300 ms for each status read
 *   product and setting calls                     immediate
 *
 * Fiscal product ("FISCAL"): the printer link protocol (sync 0x16, framed
 * commands, ACK/NAK/busy replies, answer blocks). Reads use command 26; the
 * receipt-open flag is read with 26 "99|57|" (answered "0|" or "1|"), an
 * extension of this library. A Z reduction with blank date and time uses the
 * printer's own clock.
 *
 * Non-fiscal product ("ZENT"): the tagged print text is turned into common
 * receipt-printer escape codes (ESC @, ESC t 16 for code page 1252, ESC E,
 * ESC -, ESC 4/5, GS !, ESC M, ESC a, ESC d, LF). Tags:
 *   <b> bold, <i> italic, <s> underline, <e> double width, <c> condensed,
 *   <n> normal size inside the others, <ce> centred, <ad> right-aligned,
 *   <l></l> line end, <sl>n</sl> feed n lines, <sp>n</sp> n blanks,
 *   <tc>x</tc> a whole line of x, <tb> next table cell (cells start every
 *   10 columns; a line start is a cell start; with no cell left on the line a
 *   new line begins), <dt></dt> the date and time "dd/mm/yyyy hh:mm:ss".
 * Pairs may cross or stay open; each call starts from the printer's defaults
 * and ends its last line, so no text waits in the printer for the next call.
 * An unknown tag is printed as it stands; control bytes in the text are dropped.
 * After writing, the printer's status (DLE EOT 1) and paper (DLE EOT 4) are
 * read; 1 means all was written, the printer is on line and has paper.
 *
 * Settings: regAlterarValor_Velqor keeps "ECF\Velocidade" and
 * "ZENT\Velocidade" (first speed tried; then 115200, 57600, 38400, 19200,
 * 9600); other keys are accepted and kept.
 *
 * Trace: with VELQOR_LOG=<file>, one line per call is appended: function,
 * arguments (non-printable bytes in hex), result, bytes sent and received
 * (the first 4096 in hex, then the count of the others).
 *
 * On a real fiscal printer the X reading, the Z reduction and the test receipt
 * have fiscal effects: the Z reduction closes the fiscal day for good.
 */
#ifndef VELQORFRAMEWORK_H
#define VELQORFRAMEWORK_H

#ifdef __cplusplus
extern "C" {
#endif

#if defined(VELQORFW_BUILDING)
#define VELQORFW_API __attribute__((visibility("default")))
#else
#define VELQORFW_API
#endif

/* "FISCAL", "ZENT" or NULL (no product: the open port is closed). */
VELQORFW_API int eDefinirProduto_Velqor(const char* produto);
VELQORFW_API int regAlterarValor_Velqor(const char* chave, const char* valor);

VELQORFW_API int eBuscarPortaVelocidade_ECF_Velqor(void);
/* indice "81": model (20), "78": serial number (20), "57": receipt open (1). */
VELQORFW_API int rRetornarInformacao_ECF_Velqor(const char* indice, char* retorno);
VELQORFW_API int rVerificarReducaoZ_ECF_Velqor(char* retorno);
VELQORFW_API int iLeituraX_ECF_Velqor(void);
VELQORFW_API int iCFAbrirPadrao_ECF_Velqor(void);
/* aliquota ("I1", "T1"...), valor ("1,00"), codigo, descricao. A sale that
 * would carry the receipt's total past 92,233,720,368,547,758.07 is refused
 * (-2) before anything is sent. */
VELQORFW_API int iCFVenderResumido_ECF_Velqor(const char* aliquota, const char* valor, const char* codigo,
                                              const char* descricao);
VELQORFW_API int iCFTotalizarCupomPadrao_ECF_Velqor(void);
VELQORFW_API int iCFEfetuarPagamentoPadrao_ECF_Velqor(void);
VELQORFW_API int iCFEncerrarPadrao_ECF_Velqor(void);
VELQORFW_API int iCFCancelar_ECF_Velqor(void);
/* data "DDMMYYYY" and hora "hhmmss"; blanks: the printer's clock. */
VELQORFW_API int iReducaoZ_ECF_Velqor(const char* data, const char* hora);

VELQORFW_API int eBuscarPortaVelocidade_ZENT_VelqorFramework(void);
/* texto: tagged print text; modo: reserved, pass 0. */
VELQORFW_API int iImprimirTexto_ZENT_VelqorFramework(const char* texto, int modo);

#ifdef __cplusplus
}
#endif

#endif
