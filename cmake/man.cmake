# Writes a manual page from a program's --help text:
#   cmake -DPROGRAM=path -DNAME=name -DVERSION=v -DOUT=file -P man.cmake
execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE help RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NAME} --help failed: ${rc}")
endif()
# Roff: a backslash is written \e, and a line may not start with a dot or a
# quote.
string(REPLACE "\\" "\\e" help "${help}")
string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
# (REGEX REPLACE applies a ^ anchor again after each match, so the lines
# are cut with FIND and SUBSTRING.)
string(FIND "${help}" "\n" eol)
string(SUBSTRING "${help}" 0 ${eol} usage)
string(REPLACE "usage: " "" usage "${usage}")
math(EXPR eol "${eol} + 1")
string(SUBSTRING "${help}" ${eol} -1 body)
# The NAME line: the first sentence of the text after the usage line.
string(FIND "${body}" "." stop)
string(SUBSTRING "${body}" 0 ${stop} what)
string(REPLACE "\n" " " what "${what}")
string(SUBSTRING "${what}" 0 1 first)
string(SUBSTRING "${what}" 1 -1 rest)
string(TOLOWER "${first}" first)
set(what "${first}${rest}")
file(WRITE ${OUT} ".TH ${NAME} 1 \"\" \"trilattice ${VERSION}\" \"User Commands\"\n"
                  ".SH NAME\n${NAME} \\- ${what}\n"
                  ".SH SYNOPSIS\n.B ${usage}\n"
                  ".SH DESCRIPTION\n.nf\n${body}.fi\n")
