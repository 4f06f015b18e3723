-- One manual source, two printed forms: the Linux man page (pandoc's man
-- writer) and the Windows text file (plain text, laid out here).
--
-- The source says where the hosts differ with `::: linux` and `::: windows`
-- blocks and `[...]{.linux}` / `[...]{.windows}` phrases; the metadata field
-- `host` chooses which stay. A fenced block marked `{.runnable}` is a text
-- the sysop is told to run or save (a door script, a batch file, a command):
-- its first line, or its second after `#!...` or `@echo off`, is a comment
-- naming it (`# NAME: ...` or `rem NAME: ...`), so that a check finds it in
-- the printed page by that name (scripts/runnable-text.sh). Any other block
-- must not look like one.

local host

local function fail(message)
  error(message, 0)
end

-- The name a block's naming comment gives, or nil.
local function block_name(text)
  local lines = {}
  for line in (text .. '\n'):gmatch('(.-)\n') do
    lines[#lines + 1] = line
  end
  local first = lines[1] or ''
  local candidate = first
  if first:match('^#!') or first:lower() == '@echo off' then
    candidate = lines[2] or ''
  end
  return candidate:match('^#%s+(%S+):%s') or candidate:match('^#%s+(%S+):$') or
           candidate:match('^[Rr][Ee][Mm]%s+(%S+):%s') or candidate:match('^[Rr][Ee][Mm]%s+(%S+):$'),
         lines
end

local names_seen = {}

local function check_runnable(block)
  local name, lines = block_name(block.text)
  if block.classes:includes('runnable') then
    if not name then
      fail('a runnable block does not begin with its naming comment:\n' .. block.text)
    end
    if names_seen[name] then
      fail('two runnable blocks are named ' .. name)
    end
    names_seen[name] = true
    for _, line in ipairs(lines) do
      if line:match('^%s*$') then
        fail('the runnable block ' .. name .. ' holds an empty line')
      end
    end
  elseif name then
    fail('a block named ' .. name .. ' is not marked {.runnable}')
  end
end

local choose_host = {
  Meta = function(meta)
    host = meta.host and pandoc.utils.stringify(meta.host)
    if host ~= 'linux' and host ~= 'windows' then
      fail('the metadata field host must be linux or windows')
    end
    -- The Windows text's title line, underlined.
    if meta.banner then
      local banner = pandoc.utils.stringify(meta.banner):gsub('VERSION', pandoc.utils.stringify(meta.version))
      meta.banner = banner
      meta['banner-rule'] = string.rep('=', #banner)
    end
    return meta
  end,
}

local function keep_for_host(element)
  local linux, windows = element.classes:includes('linux'), element.classes:includes('windows')
  if linux or windows then
    if (linux and host == 'linux') or (windows and host == 'windows') then
      return element.content
    end
    return {}
  end
end

-- A list item or a definition whose words all belong to the other host
-- goes with them.
local function is_empty(blocks)
  for _, block in ipairs(blocks) do
    if pandoc.utils.stringify(block) ~= '' or block.t == 'CodeBlock' then
      return false
    end
  end
  return true
end

local select_host = {
  Div = keep_for_host,
  Span = keep_for_host,
  BulletList = function(list)
    local items = {}
    for _, item in ipairs(list.content) do
      if not is_empty(item) then
        items[#items + 1] = item
      end
    end
    list.content = items
    return list
  end,
  DefinitionList = function(list)
    local items = {}
    for _, item in ipairs(list.content) do
      if pandoc.utils.stringify(item[1]) ~= '' then
        items[#items + 1] = item
      end
    end
    list.content = items
    return list
  end,
}

-- After the other host's words are gone: the names are this page's.
local check_blocks = {
  CodeBlock = function(block)
    check_runnable(block)
  end,
}

------------------------------------------------------------------ man page

-- Roff for literal text: every character stands for itself, so that what
-- the page prints can be copied (a hyphen-minus stays one, a backslash and
-- an apostrophe stay ASCII) and nothing is taken for a request.
local function roff_literal(text)
  local out = text:gsub('\\', '\\e'):gsub('%-', '\\-'):gsub("'", "\\(aq"):gsub('`', '\\(ga')
                  :gsub('%^', '\\(ha'):gsub('~', '\\(ti')
  out = out:gsub('[\xC2-\xF4][\x80-\xBF]*', function(char)
    return string.format('\\[u%04X]', utf8.codepoint(char))
  end)
  return out
end

local function roff_line(text)
  local out = roff_literal(text)
  if out:match('^[.\']') or out == '' then
    out = '\\&' .. out
  end
  return out
end

-- Prose: hyphens within words stay hyphens; a word that starts with one
-- (an option, a dash) gets the minus sign.
local function roff_prose(text)
  local out = text:gsub('\\', '\\e')
  if out:match('^%-') then
    out = out:gsub('%-', '\\-')
  end
  out = out:gsub('[\xC2-\xF4][\x80-\xBF]*', function(char)
    return string.format('\\[u%04X]', utf8.codepoint(char))
  end)
  if out:match('^[.\']') then
    out = '\\&' .. out
  end
  -- "Wildcat!" ends no sentence: no sentence space after it.
  if out:match('!$') then
    out = out .. '\\&'
  end
  return out
end

local man_writer = {
  Str = function(str)
    return pandoc.RawInline('man', roff_prose(str.text))
  end,
  Code = function(code)
    return pandoc.RawInline('man', '\\f[B]' .. roff_line(code.text) .. '\\fP')
  end,
  CodeBlock = function(block)
    local lines = {}
    for line in (block.text .. '\n'):gmatch('(.-)\n') do
      lines[#lines + 1] = roff_line(line)
    end
    return pandoc.RawBlock('man', '.IP\n.nf\n' .. table.concat(lines, '\n') .. '\n.fi')
  end,
}

------------------------------------------------------------ Windows text

local columns = 74

local function trim_end(text)
  return (text:gsub('%s+$', ''))
end

local function write_plain(blocks, width)
  local options = pandoc.WriterOptions({ columns = width })
  return trim_end(pandoc.write(pandoc.Pandoc(blocks), 'plain', options))
end

local function split_lines(text)
  local lines = {}
  for line in (text .. '\n'):gmatch('(.-)\n') do
    lines[#lines + 1] = line
  end
  return lines
end

local render_blocks

-- A definition list as the Windows manuals have always had it: the term at
-- the left, its text beside it, continued at the same column.
local function render_definitions(list, width)
  local terms, widest = {}, 0
  for i, item in ipairs(list.content) do
    terms[i] = write_plain({ pandoc.Plain(item[1]) }, 1000)
    if #terms[i] <= 16 and #terms[i] > widest then
      widest = #terms[i]
    end
  end
  local hang = widest + 2
  local out = {}
  for i, item in ipairs(list.content) do
    local parts = {}
    for _, definition in ipairs(item[2]) do
      parts[#parts + 1] = render_blocks(definition, width - hang)
    end
    local body = split_lines(table.concat(parts, '\n\n'))
    local lines = {}
    local first = 1
    if #terms[i] <= hang - 2 then
      lines[1] = terms[i] .. string.rep(' ', hang - #terms[i]) .. body[1]
      first = 2
    else
      lines[1] = terms[i]
    end
    for j = first, #body do
      lines[#lines + 1] = body[j] == '' and '' or string.rep(' ', hang) .. body[j]
    end
    out[#out + 1] = table.concat(lines, '\n')
  end
  local loose = false
  for _, item in ipairs(list.content) do
    if #item[2] > 1 or (item[2][1] and #item[2][1] > 1) then
      loose = true
    end
  end
  return table.concat(out, loose and '\n\n' or '\n')
end

render_blocks = function(blocks, width)
  local out = {}
  for _, block in ipairs(blocks) do
    local text
    if block.t == 'Header' then
      local title = write_plain({ pandoc.Plain(block.content) }, 1000)
      if block.level == 1 then
        text = '\n' .. title:upper()
      else
        text = title .. '\n' .. string.rep('-', #title)
      end
    elseif block.t == 'DefinitionList' then
      text = render_definitions(block, width)
    else
      text = write_plain({ block }, width)
    end
    out[#out + 1] = text
  end
  return table.concat(out, '\n\n')
end

local text_writer = {
  Pandoc = function(doc)
    local text = render_blocks(doc.blocks, columns):gsub('^\n+', '')
    return pandoc.Pandoc({ pandoc.RawBlock('plain', text) }, doc.meta)
  end,
}

if FORMAT == 'man' then
  return { choose_host, select_host, check_blocks, man_writer }
elseif FORMAT == 'json' then
  -- The page's words for one host, as the check reads its runnable texts.
  return { choose_host, select_host, check_blocks }
end
return { choose_host, select_host, check_blocks, text_writer }
