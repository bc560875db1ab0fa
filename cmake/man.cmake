# Writes a manual page from a program's --help text:
#   cmake -DPROGRAM=path -DNAME=name -DVERSION=v -DOUT=file -P man.cmake
# The text is "usage: ..." then the description, "Options:", "Exit status:"
# and "Examples:" in that order; they become SYNOPSIS, DESCRIPTION, OPTIONS,
# EXIT STATUS and EXAMPLES, and the first sentence the NAME line. A help text
# without them fails the build, so the page cannot lose a section.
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

# Cuts body at the line that starts with head: the text before it goes to
# the variable named by before, and body keeps the text after the head.
function(cut head before)
  string(FIND "${body}" "\n${head}" at)
  if(at LESS 0)
    message(FATAL_ERROR "${NAME} --help has no line starting '${head}'")
  endif()
  math(EXPR at "${at} + 1")
  string(SUBSTRING "${body}" 0 ${at} text)
  string(LENGTH "${head}" skip)
  math(EXPR at "${at} + ${skip}")
  string(SUBSTRING "${body}" ${at} -1 rest)
  string(REGEX REPLACE "^\n+" "" rest "${rest}")
  set(${before} "${text}" PARENT_SCOPE)
  set(body "${rest}" PARENT_SCOPE)
endfunction()
set(body "\n${body}")
cut("Options:" description)
cut("Exit status:" options)
cut("Examples:" status)
string(REGEX REPLACE "^\n" "" description "${description}")
string(REGEX REPLACE "^ +" "" status "${status}")
set(examples "${body}")

# The NAME line: the first sentence of the description.
string(FIND "${description}" "." stop)
string(SUBSTRING "${description}" 0 ${stop} what)
string(REPLACE "\n" " " what "${what}")
string(SUBSTRING "${what}" 0 1 first)
string(SUBSTRING "${what}" 1 -1 rest)
string(TOLOWER "${first}" first)
set(what "${first}${rest}")
file(WRITE ${OUT} ".TH ${NAME} 1 \"\" \"trilattice ${VERSION}\" \"User Commands\"\n"
                  ".SH NAME\n${NAME} \\- ${what}\n"
                  ".SH SYNOPSIS\n.B ${usage}\n"
                  ".SH DESCRIPTION\n.nf\n${description}.fi\n"
                  ".SH OPTIONS\n.nf\n${options}.fi\n"
                  ".SH EXIT STATUS\n${status}"
                  ".SH EXAMPLES\n.nf\n${examples}.fi\n")
