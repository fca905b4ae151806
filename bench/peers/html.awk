# What a user would write by hand: a row per line, a cell per field; a quoted
# field may hold commas (no field continues over lines here).
{
  sub(/\r$/, "")
  line = $0
  cells = ""
  while (length(line) > 0) {
    if (substr(line, 1, 1) == "\"") {
      end = index(substr(line, 2), "\",")
      if (end > 0) { field = substr(line, 2, end - 1); line = substr(line, end + 3) }
      else { field = substr(line, 2, length(line) - 2); line = "" }
    } else {
      end = index(line, ",")
      if (end > 0) { field = substr(line, 1, end - 1); line = substr(line, end + 1) }
      else { field = line; line = "" }
    }
    cells = cells "<TD>" field "</TD>"
  }
  printf "<TR>\r\n\t%s\r\n</TR>\r\n", cells
}
