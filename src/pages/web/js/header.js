// The page header as a member uses it, on every page that has one (the title search page too, which
// has no js/main.js): the search concept menu, the account menu, and links that stay on this page.
$(document).ready(function () {
    // Search filter: the chosen concept is shown in the button and kept in the hidden input.
    $('.search-panel .dropdown-menu').find('a').click(function (e) {
        e.preventDefault();
        var param = $(this).attr('href').replace('#', '');
        var concept = $(this).text();
        $('#search_concept').text(concept);
        $('#search_param').val(param);
    });

    // Links whose target is this very page (the avatar, the account menu) do what their click says and
    // leave the page as it is: a reload would start it over (its introduction again, its hidden buttons back).
    $(document).on('click', 'a[href=""]', function (e) {
        e.preventDefault();
    });

    // Account menu, opened by the pointer resting on the avatar.
    $('.dropdown').hover(function () {
        $(this).find('.login-inner').stop(true, true).fadeIn('fast');
        $(this).toggleClass('open');
        $('#overlay').show();
    }, function () {
        $(this).find('.login-inner').stop(true, true).fadeOut('fast');
        $(this).toggleClass('open');
        $('#overlay').hide();
    });
});
