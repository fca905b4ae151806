# The reformat benchmark's job in awk: split each comma-delimited record by the
# same quote rule, then reorder, upper-case, trim, merge, format and mask.
function split_record(line, f,    n, p, q) {
  n = 0
  while (line != "") {
    if (substr(line, 1, 1) == "\"") {
      line = substr(line, 2)
      p = index(line, "\",")
      if (p) { f[++n] = substr(line, 1, p - 1); line = substr(line, p + 2) }
      else { f[++n] = substr(line, 1, length(line) - 1); line = "" }
    } else {
      p = index(line, ",")
      if (p) { f[++n] = substr(line, 1, p - 1); line = substr(line, p + 1) }
      else { f[++n] = line; line = "" }
    }
  }
  return n
}
function grouped(x,    s, i, r) {
  s = sprintf("%.2f", x)
  i = index(s, ".") - 1
  r = substr(s, i + 1)
  while (i > 3) { r = "," substr(s, i - 2, 3) r; i -= 3 }
  return substr(s, 1, i) r
}
BEGIN { RS = "\r\n" }
{
  if ($0 ~ /^ *$/) next
  split_record($0, f)
  t = f[2]; gsub(/^ +| +$/, "", t); gsub(/  +/, " ", t)
  split(f[6], d, "/")
  printf "%s,\"%s\",\"%s\",\"%s %s, %s\",\"%s\",\"%02d/%02d/%02d\",\"%s-%s\",\"%s\"\r\n", \
    f[1], toupper(f[3]), t, f[2], f[3], f[5], grouped(f[7]), d[1], d[2], d[3] % 100, \
    substr(f[5], 1, 2), substr(f[5], 3, 3), f[4]
}
